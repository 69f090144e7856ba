// Raster sampling with arbitrary in-memory rasters: the input gives the
// grid's system (longitude/latitude or the polar stereographic one), the
// data type, the size (up to 1 MB of pixels), a geotransform (each of its
// six numbers near a sensible one for the system, at an edge value, or a
// raw double), the nodata value and the pixels' bytes.
//
// Besides crashes and sanitizer reports, the run must end normally or with
// a status-2 error naming the raster; every sample then holds NaN or the
// value of one of the raster's pixels, never its nodata value.
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "geodata/dataset.h"
#include "geodata/sampling.h"
#include "threads/worker_pool.h"

namespace icecomp::fuzz {
namespace {

constexpr size_t kHeader = 5;
constexpr size_t kMaxPixelBytes = size_t{1} << 20;
const char* const kWhere = "fuzz raster";

constexpr GDALDataType kTypes[10] = {GDT_Byte,  GDT_UInt16, GDT_Int16,   GDT_UInt32,  GDT_Int32,
                                     GDT_Int64, GDT_UInt64, GDT_Float32, GDT_Float64, GDT_CFloat32};

double edge_value(uint8_t s) {
  static constexpr double kEdges[12] = {0,
                                        1,
                                        -1,
                                        1e-300,
                                        -1e-300,
                                        1e300,
                                        -1e300,
                                        1e15,
                                        -1e15,
                                        std::numeric_limits<double>::infinity(),
                                        std::numeric_limits<double>::quiet_NaN(),
                                        4.9e-324};
  return kEdges[s % 12];
}

// Number k of the geotransform, near what a raster over the grid has.
double sensible(int k, uint8_t s, bool polar, int width, int height) {
  const double scale = (1 + s % 16) / 8.0;
  const int step = s % 64 - 32;
  switch (k) {
    case 0:
      return polar ? -3850000.0 + step * 250000.0 : -180.0 + step * 11.25;
    case 1:
      return (polar ? 7600000.0 : 360.0) / width * scale;
    case 3:
      return polar ? 5850000.0 + step * 250000.0 : 90.0 + step * 2.8125;
    case 5:
      return -(polar ? 11200000.0 : 45.0) / height * scale * (s & 64 ? -1 : 1);
    default:  // a rotation, mostly none
      return s % 4 != 0 ? 0.0 : step * 1e-3 * (polar ? 25000.0 : 0.25);
  }
}

struct sampled_points {
  geodata::sample_points geographic, polar;
};

OGRSpatialReference system_of(int epsg) {
  OGRSpatialReference srs;
  srs.importFromEPSG(epsg);
  srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

const sampled_points& points() {
  static worker_pool pool(1);
  static const sampled_points kept{geodata::sample_points(system_of(4326), "EPSG:4326", pool),
                                   geodata::sample_points(system_of(3411), "EPSG:3411", pool)};
  return kept;
}

struct dataset_closer {
  void operator()(GDALDataset* d) const { GDALClose(d); }
};

ICECOMP_FUZZ_CHECK void check_values(const std::vector<double>& values, std::vector<double> pixels,
                                     bool has_nodata, double nodata) {
  require(values.size() == geodata::kSampleCount, "a sample count of " + std::to_string(values.size()));
  // NaN pixels are never sampled, and would not sort.
  pixels.erase(std::remove_if(pixels.begin(), pixels.end(), [](double p) { return std::isnan(p); }),
               pixels.end());
  std::sort(pixels.begin(), pixels.end());
  for (size_t s = 0; s < values.size(); s += 13) {
    const double v = values[s];
    if (std::isnan(v)) continue;
    if (has_nodata && v == nodata) finding("the nodata value sampled at " + std::to_string(s));
    if (!std::binary_search(pixels.begin(), pixels.end(), v))
      finding("a value no pixel holds at " + std::to_string(s) + ": " + std::to_string(v));
  }
}

}  // namespace
}  // namespace icecomp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace icecomp;
  using namespace icecomp::fuzz;
  if (size < kHeader) return -1;
  geodata::start_gdal();
  const sampled_points& all = points();

  byte_reader in(data, size);
  const uint8_t flags = in.byte();
  const bool polar = flags & 1, has_nodata = flags & 2;
  const GDALDataType type = kTypes[(flags >> 4) % 10];
  const size_t pixel_bytes = size_t(GDALGetDataTypeSizeBytes(type));
  const int width = 1 + (in.byte() | (in.byte() << 8)) % 4096;
  int height = 1 + (in.byte() | (in.byte() << 8)) % 4096;
  height = int(std::min<size_t>(size_t(height), kMaxPixelBytes / pixel_bytes / size_t(width)));
  if (height < 1) height = 1;

  std::array<double, 6> transform{};
  for (int k = 0; k < 6; ++k) {
    const uint8_t s = in.byte();
    transform[size_t(k)] = s < 160   ? sensible(k, s, polar, width, height)
                           : s < 224 ? edge_value(s)
                                     : in.raw();
  }
  const uint8_t nodata_kind = in.byte();
  const double nodata_raw = in.raw();

  // Only the chart drivers are registered (geodata/dataset.h), so the
  // raster is a GeoTIFF in GDAL's memory file system, removed after the
  // input (the guard outlives the data set).
  static const char* const kPath = "/vsimem/fuzz_sample_raster.tif";
  struct removed_after {
    ~removed_after() { VSIUnlink(kPath); }
  } const guard;
  GDALDriver* gtiff = GetGDALDriverManager()->GetDriverByName("GTiff");
  require(gtiff != nullptr, "no GTiff driver");
  std::unique_ptr<GDALDataset, dataset_closer> ds(gtiff->Create(kPath, width, height, 1, type, nullptr));
  require(ds != nullptr, "cannot create the raster");
  ds->SetGeoTransform(transform.data());
  const OGRSpatialReference& srs = polar ? all.polar.srs() : all.geographic.srs();
  ds->SetSpatialRef(&srs);
  GDALRasterBand& band = *ds->GetRasterBand(1);

  // The pixels: the rest of the input, repeated.
  std::vector<uint8_t> bytes(size_t(width) * size_t(height) * pixel_bytes, 0);
  if (in.rest_size() > 0) {
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = in.rest()[k % in.rest_size()];
  }
  require(band.RasterIO(GF_Write, 0, 0, width, height, bytes.data(), width, height, type, 0, 0, nullptr) ==
              CE_None,
          "cannot write the pixels");
  std::vector<double> pixels(size_t(width) * size_t(height));
  require(band.RasterIO(GF_Read, 0, 0, width, height, pixels.data(), width, height, GDT_Float64, 0, 0,
                        nullptr) == CE_None,
          "cannot read the pixels back");
  double nodata = 0;
  if (has_nodata) {
    nodata = nodata_kind < 128   ? pixels[nodata_kind % pixels.size()]
             : nodata_kind < 192 ? edge_value(nodata_kind)
                                 : nodata_raw;
    band.SetNoDataValue(nodata);
  }

  std::vector<double> values;
  try {
    values = geodata::sample_raster(band, polar ? all.polar : all.geographic, kWhere);
  } catch (const fatal_error& e) {
    require(e.status() == kExitError, "status " + std::to_string(e.status()) + ": " + e.message());
    require(e.where() == kWhere, "unexpected where-line '" + e.where() + "'");
    require(!e.message().empty(), "an error without a message");
    return 0;
  }
  // The nodata value as the band keeps it (some types refuse one).
  int set = 0;
  nodata = band.GetNoDataValue(&set);
  check_values(values, std::move(pixels), set != 0, nodata);
  return 0;
}
