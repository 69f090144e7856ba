// threads lies at the bottom beside base and includes nothing of it.
#include "base/grid.h"
