// A folder may include the folders below it.
#include "base/grid.h"

int cells() { return icecomp::kCells; }
