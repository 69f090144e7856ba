// The importer writes regional grid files, an input of icecomp; the
// composites' writers are none of its business.
#include "output/write_grd.h"
