// settings and ingest are siblings: neither may include the other.
#include "ingest/read_grd.h"
