// The map reads the NetCDF file through the shared layout in base, never
// through the writer's own headers.
#include "netcdf/write_netcdf.h"
