/*
 * Projects the centre points of the grid's samples into a data set's coordinate system, a band of
 * grid rows per pool task, and keeps the results for reuse. Each task writes its own slice of the
 * two coordinate arrays, so the tasks need no lock. The cache searches its list for an equal
 * system before it pays for a new projection.
 */
#include "geodata/sample_points.h"

#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/fatal_error.h"
#include "geodata/dataset.h"
#include "geodata/sample_grid.h"
#include "threads/worker_pool.h"

namespace icecomp::geodata {

namespace {

OGRSpatialReference wgs84_lon_lat() {
  OGRSpatialReference wgs84;
  wgs84.SetWellKnownGeogCS("WGS84");
  wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return wgs84;
}

struct transform_deleter {
  void operator()(OGRCoordinateTransformation* t) const { OGRCoordinateTransformation::DestroyCT(t); }
};
using transform_ptr = std::unique_ptr<OGRCoordinateTransformation, transform_deleter>;

transform_ptr make_transform(const OGRSpatialReference& target, const std::string& where) {
  const OGRSpatialReference source = wgs84_lon_lat();
  transform_ptr t(OGRCreateCoordinateTransformation(&source, &target));
  if (!t) {
    fail(where, "has a spatial reference system that longitude/latitude cannot be transformed into (" +
                    last_gdal_message() + ")");
  }
  return t;
}

}  // namespace

sample_points::sample_points(const OGRSpatialReference& srs, const std::string& where, worker_pool& pool)
    : srs_(srs) {
  start_gdal();
  // Without this a system that defines its axes as latitude first would return x and y swapped.
  srs_.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  geographic_ = srs_.IsGeographic() != 0;
  x_.resize(kSampleCount);
  y_.resize(kSampleCount);

  // One transformation per task, each from its own copy of the system, since
  // neither may be shared between threads; a task takes a band of rows.
  const int tasks = pool.threads();
  std::vector<OGRSpatialReference> copies(size_t(tasks), srs_);
  std::vector<transform_ptr> transforms;
  // Made before the pool runs, so a system that cannot be transformed into is reported from the
  // calling thread.
  for (int t = 0; t < tasks; ++t) transforms.push_back(make_transform(copies[size_t(t)], where));

  const size_t per_row = size_t{kCols} * kSamplesPerCell;
  pool.run(tasks, [&](int64_t task) {
    // Each task ends where the next begins, so no row is lost or done twice: 180 rows over 8 tasks
    // give 0..22, 22..45 and so on. With more tasks than rows some ranges are empty.
    const size_t row_begin = size_t(kRows) * size_t(task) / size_t(tasks);
    const size_t row_end = size_t(kRows) * size_t(task + 1) / size_t(tasks);
    std::vector<int> ok(per_row);
    for (size_t row = row_begin; row < row_end; ++row) {
      double* x = x_.data() + row * per_row;
      double* y = y_.data() + row * per_row;
      for (size_t k = 0; k < per_row; ++k) {
        const size_t s = row * per_row + k;
        // Longitudes as -180..180, which every projection accepts.
        const double lon = sample_lon(s);
        x[k] = lon >= 180.0 ? lon - 360.0 : lon;
        y[k] = sample_lat(s);
      }
      // Overwrites the degrees in place; the flag of each point, not the call's result, decides
      // below whether it is kept.
      transforms[size_t(task)]->Transform(per_row, x, y, nullptr, ok.data());
      for (size_t k = 0; k < per_row; ++k) {
        if (!ok[k] || !std::isfinite(x[k]) || !std::isfinite(y[k])) {
          // Both coordinates become NaN together, so a reader need test x only.
          x[k] = std::numeric_limits<double>::quiet_NaN();
          y[k] = std::numeric_limits<double>::quiet_NaN();
        }
      }
    }
  });
}

bool sample_points::matches(const OGRSpatialReference& srs) const { return srs_.IsSame(&srs) != 0; }

const sample_points& sample_point_cache::in(const OGRSpatialReference& srs, const std::string& where,
                                            worker_pool& pool) {
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    if ((*it)->matches(srs)) {
      // Moves the entry to the front without copying it, which keeps the list ordered by last use.
      kept_.splice(kept_.begin(), kept_, it);
      return *kept_.front();
    }
  }
  kept_.push_front(std::make_unique<sample_points>(srs, where, pool));
  // Drops the least recently used system, so a reference returned earlier for it ends here;
  // callers must not hold one across requests for many other systems.
  if (kept_.size() > kKept) kept_.pop_back();
  return *kept_.front();
}

}  // namespace icecomp::geodata
