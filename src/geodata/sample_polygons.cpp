/*
 * Gives each grid sample the class of the polygon it lies in, or -1. One pass over the layer
 * classifies the features and fills a polygon index, which is then completed and queried by the
 * pool's tasks. The tasks only read the index and write separate ranges of the result.
 */
#include <ogrsf_frmts.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "base/fatal_error.h"
#include "geodata/polygon_index.h"
#include "geodata/sampling.h"
#include "threads/worker_pool.h"

namespace icecomp::geodata {

namespace {

constexpr size_t kSamplesPerTask = 65536;

struct feature_deleter {
  void operator()(OGRFeature* f) const { OGRFeature::DestroyFeature(f); }
};

}  // namespace

std::vector<int32_t> sample_polygons(OGRLayer& layer, const sample_points& points,
                                     const feature_classifier& classify, const std::string& where,
                                     worker_pool& pool) {
  const OGRSpatialReference* srs = layer.GetSpatialRef();
  // A layer that names no system is taken to be in that of the points.
  if (srs != nullptr && !points.matches(*srs)) {
    fail(where, "is sampled in a spatial reference system other than its own (an internal error)");
  }

  polygon_index index;
  size_t polygons_seen = 0;
  // Taken before the first read, so that the check after the loop covers the whole pass.
  const uint64_t read_mark = gdal_failure_mark();
  layer.ResetReading();
  while (std::unique_ptr<OGRFeature, feature_deleter> feature{layer.GetNextFeature()}) {
    const OGRGeometry* geometry = feature->GetGeometryRef();
    // The class is asked for only once a feature is known to be a polygon.
    if (geometry == nullptr || !polygon_index::holds_polygon(*geometry)) continue;
    ++polygons_seen;
    const int32_t cls = classify(*feature);
    // A negative class leaves the polygon out of the index, yet it was counted above: a layer
    // whose polygons are all left out yields -1 throughout instead of failing.
    if (cls < 0) continue;
    const polygon_index::outcome added = index.add(*geometry, cls);
    if (added == polygon_index::outcome::bad_coordinate || added == polygon_index::outcome::too_intricate)
      fail(where, "feature " + std::to_string(feature->GetFID()) + " " + polygon_index::refusal(added));
  }
  // A damaged file ends the loop early as if the layer ended there.
  fail_on_gdal_failure_since(read_mark, where);
  if (polygons_seen == 0) fail(where, "holds no polygons; give a chart whose layer has polygon features");
  index.finish();

  std::vector<int32_t> classes(kSampleCount, -1);
  const auto xs = points.x(), ys = points.y();
  const bool wrap = points.geographic();
  // Rounded up: 4147200 samples make 64 tasks, the last with 18432.
  const int64_t tasks = int64_t((kSampleCount + kSamplesPerTask - 1) / kSamplesPerTask);
  pool.run(tasks, [&](int64_t task) {
    const size_t begin = size_t(task) * kSamplesPerTask;
    const size_t end = std::min(kSampleCount, begin + kSamplesPerTask);
    for (size_t s = begin; s < end; ++s) {
      const double x = xs[s], y = ys[s];
      // Unreachable points keep the -1 they were filled with.
      if (std::isnan(x)) continue;
      int32_t cls = index.class_at(x, y);
      // Longitudes given past ±180 (0..360 charts, polygons across 180).
      if (cls < 0 && wrap) {
        // A sample at -90 is tried again at 270 if the polygons reach that far east; the range
        // tests spare lookups that cannot hit.
        if (x + 360.0 <= index.max_x()) cls = index.class_at(x + 360.0, y);
        if (cls < 0 && x - 360.0 >= index.min_x()) cls = index.class_at(x - 360.0, y);
      }
      classes[s] = cls;
    }
  });
  return classes;
}

}  // namespace icecomp::geodata
