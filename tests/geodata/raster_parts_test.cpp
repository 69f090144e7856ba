// Rasters are read a part at a time (geodata/raster_parts.h); every sample
// must get exactly the value one read of the whole window gives, whatever
// the parts: across part and block edges, in the window's first and last
// rows, on nodata and NaN pixels, with longitudes in 0..360.
#include "geodata/raster_parts.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include "gdal_fixtures/gdal_fixtures.h"
#include "geodata/sampling.h"
#include "support/test_support.h"

namespace icecomp::geodata {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The values as one read of the samples' whole window as doubles gives
// them: the reference the parts must match.
std::vector<double> whole_window_values(GDALRasterBand& band, const sample_points& points) {
  std::array<double, 6> transform{}, inverse{};
  band.GetDataset()->GetGeoTransform(transform.data());
  EXPECT_TRUE(GDALInvGeoTransform(transform.data(), inverse.data()));
  const int width = band.GetXSize(), height = band.GetYSize();
  std::vector<int> column(kSampleCount, -1), row(kSampleCount, -1);
  int c0 = width, c1 = -1, r0 = height, r1 = -1;
  for (size_t s = 0; s < kSampleCount; ++s) {
    if (std::isnan(points.x()[s])) continue;
    for (double shift : {0.0, 360.0, -360.0}) {
      if (shift != 0 && !points.geographic()) break;
      const double x = points.x()[s] + shift, y = points.y()[s];
      const double c = inverse[0] + x * inverse[1] + y * inverse[2];
      const double r = inverse[3] + x * inverse[4] + y * inverse[5];
      if (c >= 0 && c < width && r >= 0 && r < height) {
        column[s] = int(c);
        row[s] = int(r);
        c0 = std::min(c0, column[s]);
        c1 = std::max(c1, column[s]);
        r0 = std::min(r0, row[s]);
        r1 = std::max(r1, row[s]);
        break;
      }
    }
  }
  std::vector<double> values(kSampleCount, kNaN);
  if (c1 < 0) return values;
  const int w = c1 - c0 + 1, h = r1 - r0 + 1;
  std::vector<double> window(size_t(w) * size_t(h));
  EXPECT_EQ(band.RasterIO(GF_Read, c0, r0, w, h, window.data(), w, h, GDT_Float64, 0, 0, nullptr), CE_None);
  int has_nodata = 0;
  const double nodata = band.GetNoDataValue(&has_nodata);
  for (size_t s = 0; s < kSampleCount; ++s) {
    if (column[s] < 0) continue;
    const double v = window[size_t(row[s] - r0) * size_t(w) + size_t(column[s] - c0)];
    if (!std::isnan(v) && !(has_nodata && v == nodata)) values[s] = v;
  }
  return values;
}

struct raster_case {
  const char* name;
  std::string srs_wkt;
  std::array<double, 6> transform;
  int width, height;
  GDALDataType type;
  int block_w, block_h;  // block_w 0: a striped file of block_h rows a strip
  std::optional<double> nodata;
  std::function<double(int column, int row)> value;
};

// A scatter of values over the pixels, with some on `special` (nodata or NaN).
std::function<double(int, int)> scatter(double top, double special) {
  return [=](int c, int r) {
    const uint32_t h = uint32_t(c) * 2654435761u ^ uint32_t(r) * 40503u;
    return h % 17 == 0 ? special : double(h % uint32_t(top));
  };
}

void write_case(const std::string& path, const raster_case& c) {
  GDALAllRegister();
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
  const std::string bw = std::to_string(c.block_w), bh = std::to_string(c.block_h);
  const std::string x = "BLOCKXSIZE=" + bw, y = "BLOCKYSIZE=" + bh;
  std::vector<const char*> options = {"COMPRESS=DEFLATE", y.c_str()};
  if (c.block_w > 0) {
    options.push_back("TILED=YES");
    options.push_back(x.c_str());
  }
  options.push_back(nullptr);
  std::unique_ptr<GDALDataset> ds(
      driver->Create(path.c_str(), c.width, c.height, 1, c.type, const_cast<char**>(options.data())));
  ASSERT_TRUE(ds) << path;
  std::array<double, 6> transform = c.transform;
  ds->SetGeoTransform(transform.data());
  OGRSpatialReference srs;
  srs.importFromWkt(c.srs_wkt.c_str());
  ds->SetSpatialRef(&srs);
  GDALRasterBand* band = ds->GetRasterBand(1);
  if (c.nodata) band->SetNoDataValue(*c.nodata);
  std::vector<double> values;
  for (int r = 0; r < c.height; ++r)
    for (int col = 0; col < c.width; ++col) values.push_back(c.value(col, r));
  ASSERT_EQ(band->RasterIO(GF_Write, 0, 0, c.width, c.height, values.data(), c.width, c.height, GDT_Float64,
                           0, 0, nullptr),
            CE_None);
}

// Bit for bit, NaN matching NaN.
size_t differences(const std::vector<double>& a, const std::vector<double>& b) {
  size_t n = 0;
  for (size_t s = 0; s < a.size(); ++s) n += std::memcmp(&a[s], &b[s], sizeof(double)) != 0;
  return n;
}

TEST(RasterParts, EveryPartSizeGivesTheValuesOfTheWholeWindow) {
  const raster_case cases[] = {
      // The 25 km polar grid in small tiles, nodata scattered.
      {"polar_tiles", testing::polar_stereo_wkt(), testing::kPolarGridTransform, testing::kPolarGridColumns,
       testing::kPolarGridRows, GDT_Int16, 16, 16, -999.0, scatter(1000, -999)},
      // Half-degree pixels over 0..360 E, 90..45 N, in strips of 3 rows,
      // NaN pixels and a nodata value.
      {"lon_0_360_strips",
       testing::wgs84_wkt(),
       {0.0, 0.5, 0.0, 90.0, 0.0, -0.5},
       720,
       90,
       GDT_Float32,
       0,
       3,
       250.0,
       [](int c, int r) { return (c + r) % 13 == 0 ? kNaN : scatter(251, 250)(c, r); }},
      // -180..180 E from 97 N down to 30 N: the samples' window starts and
      // ends inside a tile, away from the raster's edges.
      {"window_inside_tiles",
       testing::wgs84_wkt(),
       {-180.0, 0.75, 0.0, 97.0, 0.0, -0.75},
       480,
       90,
       GDT_Float64,
       32,
       32,
       std::nullopt,
       scatter(101, kNaN)},
      // A small box whose tiles overhang it.
      {"box_partial_tiles",
       testing::wgs84_wkt(),
       {10.0, 0.25, 0.0, 70.0, 0.0, -0.25},
       41,
       29,
       GDT_Byte,
       16,
       16,
       255.0,
       scatter(101, 255)},
  };
  testing::scratch_dir dir;
  for (const raster_case& c : cases) {
    const std::string path = dir.file(std::string(c.name) + ".tif");
    write_case(path, c);
    if (HasFatalFailure()) return;
    auto ds = open_dataset(path, dataset_kind::raster);
    GDALRasterBand& band = *ds->GetRasterBand(1);
    worker_pool pool;
    const sample_points points(raster_srs(*ds, path), path, pool);
    const std::vector<double> expected = whole_window_values(band, points);
    size_t observed = 0;
    for (double v : expected) observed += !std::isnan(v);
    ASSERT_GT(observed, 10000u) << c.name;
    ASSERT_LT(observed, kSampleCount) << c.name << ": no nodata or NaN sample";

    int bw = 0, bh = 0;
    band.GetBlockSize(&bw, &bh);
    const size_t block = size_t(bw) * size_t(bh) * sizeof(double);
    // The default, a few blocks, one block, less than a block (a few rows
    // of it) and a single row of a block.
    for (size_t part_bytes : {kRasterPartBytes, 3 * block, block, block / 2 + 8, size_t{8}}) {
      EXPECT_EQ(differences(sample_raster_in_parts(band, points, path, part_bytes), expected), 0u)
          << c.name << ", parts of " << part_bytes << " bytes";
    }
    EXPECT_EQ(differences(sample_raster(band, points, path), expected), 0u) << c.name;
  }
}

}  // namespace
}  // namespace icecomp::geodata
