#include "features/beta/data/beta.h"
