#include "features/alpha/ui/alpha.h"
