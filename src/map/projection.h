// Longitude/latitude to map coordinates and back through PROJ.
#pragma once

#include <cstddef>
#include <string>

namespace icecomp::map {

// The polar stereographic map of the NSIDC-style north polar grid.
inline constexpr const char* kDefaultCrs = "EPSG:3413";

// One transformation between WGS 84 longitude/latitude (degrees) and a CRS
// that PROJ knows, with the axes in east/north order whatever the CRS's own
// order. Not thread-safe: each thread takes its own (see `copy`).
class map_projection {
 public:
  // An unknown CRS ends the run naming the option --crs.
  explicit map_projection(std::string crs);
  map_projection(const map_projection&) = delete;
  map_projection& operator=(const map_projection&) = delete;
  map_projection(map_projection&& other) noexcept;
  map_projection& operator=(map_projection&&) = delete;
  ~map_projection();

  const std::string& crs() const { return crs_; }

  // In place, n points: longitude/latitude in, x/y out (the CRS's units).
  // A point that does not project comes out as HUGE_VAL.
  void forward(double* x, double* y, size_t n) const;
  // In place, n points: x/y in, longitude/latitude out (HUGE_VAL where none).
  void inverse(double* x, double* y, size_t n) const;
  // One point, forward.
  void forward(double& x, double& y) const { forward(&x, &y, 1); }

 private:
  std::string crs_;
  struct state;
  state* state_ = nullptr;
};

}  // namespace icecomp::map
