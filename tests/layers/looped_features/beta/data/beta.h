#include "features/gamma/gamma.h"
#include "features/delta/delta.h"
