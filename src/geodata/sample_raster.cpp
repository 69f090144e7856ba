#include <gdal_priv.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/fatal_error.h"
#include "geodata/sampling.h"

namespace icecomp::geodata {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The pixel (column, row) under each sample, or -1 where none is.
struct pixel_lookup {
  std::vector<int32_t> column, row;
  int32_t min_column = std::numeric_limits<int32_t>::max(), max_column = -1;
  int32_t min_row = std::numeric_limits<int32_t>::max(), max_row = -1;
};

pixel_lookup locate(const std::array<double, 6>& inverse, int width, int height,
                    const sample_points& points) {
  pixel_lookup px;
  px.column.assign(kSampleCount, -1);
  px.row.assign(kSampleCount, -1);
  const auto xs = points.x(), ys = points.y();
  // A longitude may be given past ±180 by the raster (0..360, say).
  const std::array<double, 3> shifts =
      points.geographic() ? std::array{0.0, 360.0, -360.0} : std::array{0.0, kNaN, kNaN};
  for (size_t s = 0; s < kSampleCount; ++s) {
    if (std::isnan(xs[s])) continue;
    for (double shift : shifts) {
      if (std::isnan(shift)) break;
      const double x = xs[s] + shift, y = ys[s];
      const double c = inverse[0] + x * inverse[1] + y * inverse[2];
      const double r = inverse[3] + x * inverse[4] + y * inverse[5];
      if (c >= 0 && c < width && r >= 0 && r < height) {
        const auto ci = static_cast<int32_t>(c), ri = static_cast<int32_t>(r);
        px.column[s] = ci;
        px.row[s] = ri;
        px.min_column = std::min(px.min_column, ci);
        px.max_column = std::max(px.max_column, ci);
        px.min_row = std::min(px.min_row, ri);
        px.max_row = std::max(px.max_row, ri);
        break;
      }
    }
  }
  return px;
}

}  // namespace

std::vector<double> sample_raster(GDALRasterBand& band, const sample_points& points,
                                  const std::string& where) {
  GDALDataset* dataset = band.GetDataset();
  std::array<double, 6> transform{};
  if (dataset == nullptr || dataset->GetGeoTransform(transform.data()) != CE_None) {
    fail(where,
         "has no geotransform (rasters placed by geolocation arrays are not read); give a gridded chart");
  }
  std::array<double, 6> inverse{};
  if (!GDALInvGeoTransform(transform.data(), inverse.data()))
    fail(where, "has a geotransform that cannot be inverted");

  const int width = band.GetXSize(), height = band.GetYSize();
  const pixel_lookup px = locate(inverse, width, height, points);
  std::vector<double> values(kSampleCount, kNaN);
  if (px.max_column < 0) return values;

  // Only the window the samples fall in is read.
  const int w = px.max_column - px.min_column + 1, h = px.max_row - px.min_row + 1;
  std::vector<double> window(size_t(w) * size_t(h));
  const uint64_t read_mark = gdal_failure_mark();
  if (band.RasterIO(GF_Read, px.min_column, px.min_row, w, h, window.data(), w, h, GDT_Float64, 0, 0,
                    nullptr) != CE_None) {
    fail(where, "cannot be read (" + last_gdal_message() + ")");
  }
  // Some drivers report a damaged block and carry on with zeros.
  fail_on_gdal_failure_since(read_mark, where);
  int has_nodata = 0;
  const double nodata = band.GetNoDataValue(&has_nodata);
  for (size_t s = 0; s < kSampleCount; ++s) {
    if (px.column[s] < 0) continue;
    const double v =
        window[size_t(px.row[s] - px.min_row) * size_t(w) + size_t(px.column[s] - px.min_column)];
    if (std::isnan(v) || (has_nodata && v == nodata)) continue;
    values[s] = v;
  }
  return values;
}

}  // namespace icecomp::geodata
