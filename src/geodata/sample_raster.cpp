#include <gdal_priv.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "base/fatal_error.h"
#include "geodata/raster_parts.h"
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

// The edges of the bands that cut the pixels lo..hi of one axis into
// parts: `blocks` whole blocks of `block` pixels each (counted from the
// block that holds lo), or, when `blocks` is 0, pieces of `piece` pixels
// that never cross a block's edge. The first edge is lo, the last hi + 1.
std::vector<int32_t> band_edges(int32_t lo, int32_t hi, int64_t block, int64_t blocks, int64_t piece) {
  std::vector<int32_t> edges{lo};
  for (int64_t at = lo; at <= hi;) {
    const int64_t block_end = (at / block + 1) * block;
    const int64_t next = blocks > 0 ? (at / block + blocks) * block : std::min(at + piece, block_end);
    at = std::min<int64_t>(next, int64_t{hi} + 1);
    edges.push_back(static_cast<int32_t>(at));
  }
  return edges;
}

// For each pixel lo..hi of an axis, the band (between `edges`) it lies in.
std::vector<int32_t> band_of_pixel(const std::vector<int32_t>& edges) {
  std::vector<int32_t> band(size_t(edges.back() - edges.front()));
  for (size_t k = 0; k + 1 < edges.size(); ++k) {
    std::fill(band.begin() + (edges[k] - edges.front()), band.begin() + (edges[k + 1] - edges.front()),
              static_cast<int32_t>(k));
  }
  return band;
}

// How the window is cut: rows and columns in bands, a part being one row
// band by one column band.
struct part_plan {
  std::vector<int32_t> row_edges, column_edges;
};

part_plan plan_parts(const pixel_lookup& px, GDALRasterBand& band, size_t part_bytes) {
  int bw = 0, bh = 0;
  band.GetBlockSize(&bw, &bh);
  const int64_t block_w = std::clamp(bw, 1, band.GetXSize()), block_h = std::clamp(bh, 1, band.GetYSize());
  const int64_t budget = static_cast<int64_t>(std::max<size_t>(part_bytes, sizeof(double)) / sizeof(double));
  part_plan plan;
  if (block_w * block_h <= budget) {
    // Whole blocks: as many block columns as fit (the window's width if
    // it can), then as many block rows as the rest allows.
    const int64_t per_part = budget / (block_w * block_h);
    const int64_t window_blocks = px.max_column / block_w - px.min_column / block_w + 1;
    const int64_t across = std::min(per_part, window_blocks);
    plan.column_edges = band_edges(px.min_column, px.max_column, block_w, across, 0);
    plan.row_edges = band_edges(px.min_row, px.max_row, block_h, std::max<int64_t>(per_part / across, 1), 0);
  } else {
    // A block larger than a part: one block column at a time, a few of its
    // rows at a time; GDAL keeps the block between them.
    plan.column_edges = band_edges(px.min_column, px.max_column, block_w, 1, 0);
    plan.row_edges = band_edges(px.min_row, px.max_row, block_h, 0, std::max<int64_t>(budget / block_w, 1));
  }
  return plan;
}

// The inverse of the geotransform of the band's data set.
std::array<double, 6> inverse_transform(GDALRasterBand& band, const std::string& where) {
  GDALDataset* dataset = band.GetDataset();
  std::array<double, 6> transform{};
  if (dataset == nullptr || dataset->GetGeoTransform(transform.data()) != CE_None) {
    fail(where,
         "has no geotransform (rasters placed by geolocation arrays are not read); give a gridded chart");
  }
  std::array<double, 6> inverse{};
  if (!GDALInvGeoTransform(transform.data(), inverse.data()))
    fail(where, "has a geotransform that cannot be inverted");
  return inverse;
}

}  // namespace

std::vector<double> sample_raster(GDALRasterBand& band, const sample_points& points,
                                  const std::string& where) {
  return sample_raster_in_parts(band, points, where, kRasterPartBytes);
}

std::vector<int64_t> raster_pixels(GDALRasterBand& band, const sample_points& points,
                                   const std::string& where) {
  const int width = band.GetXSize();
  const pixel_lookup px = locate(inverse_transform(band, where), width, band.GetYSize(), points);
  std::vector<int64_t> pixels(kSampleCount, -1);
  for (size_t s = 0; s < kSampleCount; ++s)
    if (px.column[s] >= 0) pixels[s] = int64_t{px.row[s]} * width + px.column[s];
  return pixels;
}

std::vector<double> sample_raster_in_parts(GDALRasterBand& band, const sample_points& points,
                                           const std::string& where, size_t part_bytes) {
  const std::array<double, 6> inverse = inverse_transform(band, where);
  const int width = band.GetXSize(), height = band.GetYSize();
  const pixel_lookup px = locate(inverse, width, height, points);
  std::vector<double> values(kSampleCount, kNaN);
  if (px.max_column < 0) return values;

  // The samples in the order of the parts they fall in (a counting sort).
  const part_plan plan = plan_parts(px, band, part_bytes);
  const std::vector<int32_t> row_band = band_of_pixel(plan.row_edges);
  const std::vector<int32_t> column_band = band_of_pixel(plan.column_edges);
  const size_t columns = plan.column_edges.size() - 1;
  const size_t parts = (plan.row_edges.size() - 1) * columns;
  auto part_of = [&](size_t s) {
    return size_t(row_band[size_t(px.row[s] - px.min_row)]) * columns +
           size_t(column_band[size_t(px.column[s] - px.min_column)]);
  };
  std::vector<uint32_t> first(parts + 1, 0);
  for (size_t s = 0; s < kSampleCount; ++s)
    if (px.column[s] >= 0) ++first[part_of(s) + 1];
  for (size_t p = 0; p < parts; ++p) first[p + 1] += first[p];
  std::vector<uint32_t> order(first.back());
  {
    std::vector<uint32_t> next(first.begin(), first.end() - 1);
    for (size_t s = 0; s < kSampleCount; ++s)
      if (px.column[s] >= 0) order[next[part_of(s)]++] = static_cast<uint32_t>(s);
  }

  const uint64_t read_mark = gdal_failure_mark();
  int has_nodata = 0;
  const double nodata = band.GetNoDataValue(&has_nodata);
  int block_w = 0, block_h = 0;
  band.GetBlockSize(&block_w, &block_h);
  std::vector<double> window;
  bool cached = false;
  for (size_t p = 0; p < parts; ++p) {
    if (first[p] != first[p + 1]) {
      // Only the rows and columns that hold the part's samples are read.
      int32_t c0 = std::numeric_limits<int32_t>::max(), c1 = -1;
      int32_t r0 = std::numeric_limits<int32_t>::max(), r1 = -1;
      for (uint32_t k = first[p]; k < first[p + 1]; ++k) {
        const uint32_t s = order[k];
        c0 = std::min(c0, px.column[s]);
        c1 = std::max(c1, px.column[s]);
        r0 = std::min(r0, px.row[s]);
        r1 = std::max(r1, px.row[s]);
      }
      const int w = c1 - c0 + 1, h = r1 - r0 + 1;
      window.resize(size_t(w) * size_t(h));
      if (band.RasterIO(GF_Read, c0, r0, w, h, window.data(), w, h, GDT_Float64, 0, 0, nullptr) != CE_None) {
        fail(where, "cannot be read (" + last_gdal_message() + ")");
      }
      // Some drivers report a damaged block and carry on with zeros.
      fail_on_gdal_failure_since(read_mark, where);
      cached = true;
      for (uint32_t k = first[p]; k < first[p + 1]; ++k) {
        const uint32_t s = order[k];
        const double v = window[size_t(px.row[s] - r0) * size_t(w) + size_t(px.column[s] - c0)];
        if (std::isnan(v) || (has_nodata && v == nodata)) continue;
        values[s] = v;
      }
    }
    // The blocks of a finished band of rows are not read again: GDAL's
    // cache lets them go, so that it never holds more than a band of them.
    const size_t band_row = p / columns;
    const bool row_band_done = (p + 1) % columns == 0;
    if (row_band_done && cached &&
        (block_h <= 0 || plan.row_edges[band_row + 1] % block_h == 0 ||
         band_row + 2 == plan.row_edges.size())) {
      band.FlushCache(false);
      cached = false;
    }
  }
  return values;
}

}  // namespace icecomp::geodata
