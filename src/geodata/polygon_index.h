// Point-in-polygon lookups for many points against many polygons. Every
// polygon keeps its rings as edges, grouped into horizontal bands so that
// a point is tested against the edges near its own y only (even-odd rule
// over all rings of the polygon, so holes and the parts of a multipolygon
// come out right); a bucket grid over the polygons' envelopes gives the
// few polygons a point can lie in.
//
// Memory stays proportional to the edges and the polygons whatever their
// shape, and the cost of one lookup is bounded: a polygon whose coordinates
// are not finite or lie beyond kMaxCoordinate, or one so intricate that a
// lookup would have to test more than kMaxBandEdges of its edges, is
// refused (add says why) so that the caller can name it.
#pragma once

#include <ogr_geometry.h>

#include <cstdint>
#include <string>
#include <vector>

namespace icecomp::geodata {

class polygon_index {
 public:
  // No coordinate of the Earth in any system comes near this (metres of a
  // projection reach a few 10^7, degrees 360): a vertex beyond it is a
  // damaged file, and below it every difference and quotient the index
  // takes stays finite.
  static constexpr double kMaxCoordinate = 1e12;
  // The most edges a lookup tests in one polygon.
  static constexpr size_t kMaxBandEdges = size_t{1} << 14;

  enum class outcome {
    added,           // added (or a polygon without area: nothing to add)
    no_polygon,      // the geometry holds no polygon; nothing added
    bad_coordinate,  // a vertex is NaN, infinite or beyond kMaxCoordinate; nothing added
    too_intricate,   // over kMaxBandEdges edges lie across one band; nothing added
  };
  // Why a geometry was refused, as the rest of a sentence that begins with
  // the feature's name and says what to do.
  static std::string refusal(outcome o);

  // Adds the rings of `geometry` (polygons, multipolygons, curved ones
  // made linear, collections of them) as one polygon of class `cls`.
  outcome add(const OGRGeometry& geometry, int32_t cls);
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
  // The edges kept, and the entries of the bands and the buckets that
  // point to them (what the index's memory grows with).
  size_t edges() const { return edges_.size(); }
  size_t band_entries() const { return band_edges_.size(); }
  size_t bucket_entries() const { return bucket_polygons_.size(); }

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

  // Each returns false when a vertex is out of bounds.
  bool add_ring(const OGRSimpleCurve& ring);
  bool add_polygons(const OGRGeometry& geometry, bool& any);
  bool contains(const polygon& p, double x, double y) const;

  std::vector<polygon> polygons_;
  std::vector<edge> edges_;
  std::vector<size_t> band_offsets_;  // per polygon, into band_edges_
  std::vector<uint32_t> band_edges_;  // edge numbers within the polygon

  // The bucket grid over every envelope: bucket (bx, by) lists, in order,
  // the polygons whose envelope meets it.
  int buckets_x_ = 0, buckets_y_ = 0;
  double min_x_ = 0, max_x_ = 0, min_y_ = 0, max_y_ = 0;
  double bucket_w_ = 1, bucket_h_ = 1;
  std::vector<size_t> bucket_offsets_;
  std::vector<uint32_t> bucket_polygons_;
};

}  // namespace icecomp::geodata
