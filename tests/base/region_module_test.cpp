// The region mask's early probe: a file that is not there ends the run at
// once; a name in GDAL's own forms is left for GDAL to find.
#include "modules/region_module.h"

#include <gtest/gtest.h>

#include "base/fatal_error.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

TEST(PendingRegionMask, AMissingFileIsToldAtOnceAndGdalNamesAreLeftToGdal) {
  testing::scratch_dir dir;
  testing::write_file(dir.file("mask.tif"), "x");
  struct {
    std::string mask, names;
    std::string where;  // "" when the probe lets it pass
  } cases[] = {
      {dir.file("missing.tif"), "", "region mask " + dir.file("missing.tif")},
      {dir.file("mask.tif"), dir.file("names.txt"), "region names " + dir.file("names.txt")},
      {dir.file("mask.tif"), "", ""},
      {"NETCDF:\"" + dir.file("missing.nc") + "\":region", "", ""},
      {"/vsizip/" + dir.file("masks.zip") + "/mask.tif", "", ""},
      {"GPKG:" + dir.file("missing.gpkg") + ":regions", "", ""},
  };
  for (const auto& c : cases) {
    if (c.where.empty()) {
      EXPECT_NO_THROW(pending_region_mask(c.mask, c.names, "", 1)) << c.mask;
      continue;
    }
    const fatal_error e = testing::expect_fatal([&] { pending_region_mask(c.mask, c.names, "", 1); });
    EXPECT_EQ(e.status(), 2);
    EXPECT_EQ(e.where(), c.where);
    EXPECT_EQ(e.message(), "does not exist; check the name");
  }
}

}  // namespace
}  // namespace icecomp
