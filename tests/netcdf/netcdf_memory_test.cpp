// Out of memory in the NetCDF export ends the run as any allocation failure
// does (status 1); every other library error keeps status 2.
#include <gtest/gtest.h>
#include <netcdf.h>

#include "base/fatal_error.h"
#include "netcdf/netcdf_errors.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

TEST(NetcdfErrors, OutOfMemoryIsAnAllocationFailure) {
  const fatal_error e =
      testing::expect_fatal([] { check_nc(NC_ENOMEM, "x.nc", "writing month 1 of ice_conc"); });
  EXPECT_EQ(e.status(), kExitAlloc);
  EXPECT_EQ(e.where(), "NetCDF file");
  EXPECT_EQ(e.message(), std::string("Error writing file 'x.nc': ") + nc_strerror(NC_ENOMEM) +
                             " (writing month 1 of ice_conc)");
  EXPECT_EQ(testing::expect_fatal([] { check_nc(NC_EHDFERR, "x.nc", "closing"); }).status(), kExitError);
}

}  // namespace
}  // namespace icecomp
