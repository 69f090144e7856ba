// Point-in-polygon lookups for many points against many polygons. Every
// polygon keeps its rings as edges, grouped into horizontal bands so that
// a point is tested against the edges near its own y only (even-odd rule
// over all rings of the polygon, so holes and the parts of a multipolygon
// come out right); a bucket grid over the polygons' envelopes gives the
// few polygons a point can lie in.
#pragma once

#include <ogr_geometry.h>

#include <cstdint>
#include <vector>

namespace icecomp::geodata {

class polygon_index {
 public:
  // Adds the rings of `geometry` (polygons, multipolygons, curved ones
  // made linear, collections of them) as one polygon of class `cls`.
  // Returns false, adding nothing, when the geometry holds no polygon.
  bool add(const OGRGeometry& geometry, int32_t cls);
  // Whether `geometry` holds a polygon that is not empty.
  static bool holds_polygon(const OGRGeometry& geometry);
  // Builds the bucket grid; call once, after the last add.
  void finish();

  // The class of the first polygon (in the order added) that contains
  // (x, y), or -1.
  int32_t class_at(double x, double y) const;
  // The x range every polygon lies within.
  double min_x() const { return min_x_; }
  double max_x() const { return max_x_; }
  size_t size() const { return polygons_.size(); }

 private:
  struct edge {
    double x1, y1, x2, y2;
  };
  struct polygon {
    int32_t cls;
    double min_x, max_x, min_y, max_y;
    size_t first_edge, edge_count;  // in edges_
    size_t first_band;              // in band_offsets_ (band_count + 1 entries)
    int band_count;
    double band_height;
  };

  void add_ring(const OGRSimpleCurve& ring);
  bool add_polygons(const OGRGeometry& geometry);
  bool contains(const polygon& p, double x, double y) const;

  std::vector<polygon> polygons_;
  std::vector<edge> edges_;
  std::vector<uint32_t> band_offsets_;  // per polygon, into band_edges_
  std::vector<uint32_t> band_edges_;    // edge numbers within the polygon

  // The bucket grid over every envelope: bucket (bx, by) lists, in order,
  // the polygons whose envelope meets it.
  int buckets_x_ = 0, buckets_y_ = 0;
  double min_x_ = 0, max_x_ = 0, min_y_ = 0, max_y_ = 0;
  double bucket_w_ = 1, bucket_h_ = 1;
  std::vector<uint32_t> bucket_offsets_;
  std::vector<uint32_t> bucket_polygons_;
};

}  // namespace icecomp::geodata
