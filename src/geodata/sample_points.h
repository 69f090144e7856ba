// The grid's sample points in the coordinates of one data set. They are
// transformed once from longitude/latitude on WGS 84 (longitude first) into
// the data set's system, and can then be used for every chart in that
// system; `sample_point_cache` keeps them for a series of charts.
#pragma once

#include <ogr_spatialref.h>

#include <list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "threads/worker_pool.h"

namespace icecomp::geodata {

class sample_points {
 public:
  // Transforms every sample of the grid (sample_grid.h) into `srs`, whose
  // data axes are taken as x east, y north. A point the transformation
  // cannot reach (the far side of a projection) is NaN. A system PROJ
  // cannot transform into ends the run naming `where`. The rows are
  // spread over `pool`'s threads.
  sample_points(const OGRSpatialReference& srs, const std::string& where, worker_pool& pool);

  // x and y of sample s, in the system's units; NaN where not reachable.
  std::span<const double> x() const { return x_; }
  std::span<const double> y() const { return y_; }
  // x is a longitude in degrees: data may use either convention (-180..180
  // or 0..360), and a polygon may run past ±180, so lookups try x ± 360.
  bool geographic() const { return geographic_; }
  const OGRSpatialReference& srs() const { return srs_; }
  // The same system as `srs` (as GDAL compares them).
  bool matches(const OGRSpatialReference& srs) const;

 private:
  OGRSpatialReference srs_;
  bool geographic_ = false;
  std::vector<double> x_;
  std::vector<double> y_;
};

// The sample points of the last few systems used.
class sample_point_cache {
 public:
  // Those of `srs`, kept or transformed on `pool`.
  const sample_points& in(const OGRSpatialReference& srs, const std::string& where, worker_pool& pool);

 private:
  static constexpr size_t kKept = 4;
  std::list<std::unique_ptr<sample_points>> kept_;  // most recent first
};

}  // namespace icecomp::geodata
