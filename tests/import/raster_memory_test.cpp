// A huge raster is imported within memory bounded by the grid, not by the
// raster: a 12,160 x 17,920 chart (the 25 km polar grid at 625 m, tiled
// and compressed as such rasters come) under an address-space limit that
// the raster's window read as doubles (1.7 GB) would exceed, to the same
// regional file as the 25 km chart it was drawn from.
#include <gdal_priv.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <vector>

#include "import_fixtures.h"

namespace icecomp::testing {
namespace {

constexpr int kFine = 40;  // 625 m pixels to a 25 km one

// The 25 km chart's pixel: concentrations and some nodata (255).
uint8_t coarse_value(int c, int r) { return (c + r) % 23 == 0 ? 255 : uint8_t((c * 7 + r * 3) % 101); }

// Writes the 25 km chart at `factor` pixels to each of its pixels, tiled
// and DEFLATE-compressed, a band of rows at a time.
void write_polar_chart(const std::string& path, int factor) {
  GDALAllRegister();
  const int width = kPolarGridColumns * factor, height = kPolarGridRows * factor;
  const char* options[] = {"TILED=YES", "COMPRESS=DEFLATE", "ZLEVEL=1", nullptr};
  std::unique_ptr<GDALDataset> ds(GetGDALDriverManager()->GetDriverByName("GTiff")->Create(
      path.c_str(), width, height, 1, GDT_Byte, const_cast<char**>(options)));
  ASSERT_TRUE(ds) << path;
  std::array<double, 6> transform = kPolarGridTransform;
  transform[1] /= factor;
  transform[5] /= factor;
  ds->SetGeoTransform(transform.data());
  OGRSpatialReference srs;
  srs.importFromWkt(polar_stereo_wkt().c_str());
  ds->SetSpatialRef(&srs);
  GDALRasterBand* band = ds->GetRasterBand(1);
  band->SetNoDataValue(255);
  std::vector<uint8_t> rows(size_t(width) * size_t(factor));
  for (int r = 0; r < kPolarGridRows; ++r) {
    for (int c = 0; c < width; ++c) rows[size_t(c)] = coarse_value(c / factor, r);
    for (int k = 1; k < factor; ++k)
      std::copy_n(rows.begin(), width, rows.begin() + size_t(k) * size_t(width));
    ASSERT_EQ(band->RasterIO(GF_Write, 0, r * factor, width, factor, rows.data(), width, factor, GDT_Byte, 0,
                             0, nullptr),
              CE_None);
  }
}

TEST(RasterMemory, AHugeRasterImportsUnderAOneGigabyteAddressSpaceLimit) {
  if (built_with_address_sanitizer() || built_with_thread_sanitizer()) {
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  }
  scratch_dir dir;
  write_polar_chart(dir.file("coarse_19710317.tif"), 1);
  write_polar_chart(dir.file("fine_19710317.tif"), kFine);
  if (HasFatalFailure()) return;
  ASSERT_EQ(run_import({"--out", "coarse.grd", "--code", "60", "coarse_19710317.tif"}, dir.path()).status, 0);

  background_run run(ICECOMP_IMPORT_EXE, {"--out", "fine.grd", "--code", "60", "fine_19710317.tif"},
                     dir.path(), [] {
                       struct rlimit l = {1024u << 20, 1024u << 20};
                       setrlimit(RLIMIT_AS, &l);
                     });
  const run_result r = run.finish(std::chrono::seconds(120));
  ASSERT_EQ(r.status, 0) << r.err;
  // Each sample takes the pixel under it, which holds its 25 km pixel's value.
  EXPECT_TRUE(read_file(dir.file("fine.grd")) == read_file(dir.file("coarse.grd")));
}

}  // namespace
}  // namespace icecomp::testing
