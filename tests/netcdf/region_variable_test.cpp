// The `region` variable: codes per cell, fill where no region, the mask's
// codes and names as flags; absent without a mask.
#include "netcdf/region_variable.h"

#include <gtest/gtest.h>

#include "base/grid_geometry.h"
#include "netcdf/write_netcdf.h"
#include "netcdf_fixture.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::nc_reader;
using testing::netcdf_fixture;
using testing::scratch_dir;

// cell_region holds positions in `regions`, not codes: 0 stands for code 3 and 1 for code 12. Row
// 1 is wholly in the first region, one cell of row 180 in the second, and the remaining cells in
// none.
region_mask two_regions() {
  region_mask mask;
  mask.file = "mask.tif";
  mask.regions = {{3, "Kara Sea"}, {12, "Baffin/Labrador"}};
  mask.cell_region.assign(kCells, kNoRegion);
  for (int i = 1; i <= kCols; ++i) mask.cell_region[static_cast<size_t>(grid_cell{i, 1}.index())] = 0;
  mask.cell_region[static_cast<size_t>(grid_cell{7, 180}.index())] = 1;
  return mask;
}

TEST(RegionVariable, HoldsEachCellsCodeWithTheMasksFlags) {
  netcdf_fixture fx;
  const region_mask mask = two_regions();
  // The content keeps only a pointer, so the mask must outlive the write.
  fx.content.regions = &mask;
  scratch_dir dir;
  const std::string path = dir.file("out.nc");
  write_netcdf(path, "out.nc", fx.store, fx.content, fx.pool);

  nc_reader nc(path);
  const std::vector<int16_t> region = nc.shorts("region");
  ASSERT_EQ(region.size(), static_cast<size_t>(kCells));
  EXPECT_EQ(region[static_cast<size_t>(grid_cell{1, 1}.index())], 3);
  EXPECT_EQ(region[static_cast<size_t>(grid_cell{1440, 1}.index())], 3);
  EXPECT_EQ(region[static_cast<size_t>(grid_cell{7, 180}.index())], 12);
  // The neighbour of the single cell must be fill, which shows a shift by one column.
  EXPECT_EQ(region[static_cast<size_t>(grid_cell{8, 180}.index())], kRegionCodeFill);
  // flag_meanings is a list separated by blanks, so a blank inside a name would split it in two;
  // here the blank and the slash both become underscores.
  EXPECT_EQ(nc.text("region", "flag_meanings"), "Kara_Sea Baffin_Labrador");
  EXPECT_EQ(nc.doubles("region", "flag_values"), (std::vector<double>{3, 12}));
  EXPECT_EQ(nc.doubles("region", "_FillValue"), (std::vector<double>{kRegionCodeFill}));
  EXPECT_EQ(nc.text("region", "grid_mapping"), "crs");
}

TEST(RegionVariable, IsAbsentWithoutAMask) {
  netcdf_fixture fx;
  scratch_dir dir;
  const std::string path = dir.file("out.nc");
  write_netcdf(path, "out.nc", fx.store, fx.content, fx.pool);
  nc_reader nc(path);
  // Asks for the id alone, since reading an absent variable would itself fail the test.
  EXPECT_EQ(nc.var("region"), -1);
}

}  // namespace
}  // namespace icecomp
