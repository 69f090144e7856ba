// base lies at the bottom with threads: it may include neither files nor
// any folder above.
#include "files/files.h"
