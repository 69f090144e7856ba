#include "geodata/polygon_index.h"

#include <ogr_geometry.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace icecomp::geodata {

namespace {

// Edges per band aimed at: more bands cost memory for long edges, fewer
// cost tests per point.
constexpr size_t kEdgesPerBand = 4;
constexpr int kMaxBands = 4096;
constexpr int kMaxBucketsPerSide = 512;

int clamp_index(double v, int n) { return std::clamp(static_cast<int>(std::floor(v)), 0, n - 1); }

}  // namespace

void polygon_index::add_ring(const OGRSimpleCurve& ring) {
  const int n = ring.getNumPoints();
  for (int k = 0; k + 1 < n; ++k) {
    edge e{ring.getX(k), ring.getY(k), ring.getX(k + 1), ring.getY(k + 1)};
    if (e.y1 != e.y2) edges_.push_back(e);  // a level edge never crosses a level ray
  }
  // Rings are closed in every OGR format, but close one that is not.
  if (n > 2 && (ring.getX(0) != ring.getX(n - 1) || ring.getY(0) != ring.getY(n - 1))) {
    edge e{ring.getX(n - 1), ring.getY(n - 1), ring.getX(0), ring.getY(0)};
    if (e.y1 != e.y2) edges_.push_back(e);
  }
}

bool polygon_index::add_polygons(const OGRGeometry& geometry) {
  const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
  if (type == wkbPolygon || type == wkbTriangle) {
    const auto& poly = *geometry.toPolygon();
    if (poly.IsEmpty()) return false;
    add_ring(*poly.getExteriorRing());
    for (int k = 0; k < poly.getNumInteriorRings(); ++k) add_ring(*poly.getInteriorRing(k));
    return true;
  }
  if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
    bool any = false;
    for (const OGRGeometry* part : *geometry.toGeometryCollection()) any = add_polygons(*part) || any;
    return any;
  }
  return false;
}

bool polygon_index::holds_polygon(const OGRGeometry& geometry) {
  const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
  if (OGR_GT_IsSurface(type)) return !geometry.IsEmpty();
  if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
    for (const OGRGeometry* part : *geometry.toGeometryCollection())
      if (holds_polygon(*part)) return true;
  }
  return false;
}

bool polygon_index::add(const OGRGeometry& geometry, int32_t cls) {
  const size_t first = edges_.size();
  bool any = false;
  if (geometry.hasCurveGeometry()) {
    std::unique_ptr<OGRGeometry> linear(geometry.getLinearGeometry());
    if (linear) any = add_polygons(*linear);
  } else {
    any = add_polygons(geometry);
  }
  if (!any || edges_.size() == first) {
    edges_.resize(first);
    return any;
  }

  polygon p{};
  p.cls = cls;
  p.first_edge = first;
  p.edge_count = edges_.size() - first;
  p.min_x = p.min_y = std::numeric_limits<double>::infinity();
  p.max_x = p.max_y = -std::numeric_limits<double>::infinity();
  for (size_t k = first; k < edges_.size(); ++k) {
    const edge& e = edges_[k];
    p.min_x = std::min({p.min_x, e.x1, e.x2});
    p.max_x = std::max({p.max_x, e.x1, e.x2});
    p.min_y = std::min({p.min_y, e.y1, e.y2});
    p.max_y = std::max({p.max_y, e.y1, e.y2});
  }
  p.band_count = static_cast<int>(std::clamp<size_t>(p.edge_count / kEdgesPerBand, 1, kMaxBands));
  p.band_height = (p.max_y - p.min_y) / p.band_count;
  if (!(p.band_height > 0)) {
    p.band_count = 1;
    p.band_height = 1;
  }

  // Each edge goes into every band its y range meets.
  p.first_band = band_offsets_.size();
  std::vector<uint32_t> counts(size_t(p.band_count), 0);
  auto bands_of = [&](const edge& e) {
    const double lo = std::min(e.y1, e.y2), hi = std::max(e.y1, e.y2);
    return std::pair{clamp_index((lo - p.min_y) / p.band_height, p.band_count),
                     clamp_index((hi - p.min_y) / p.band_height, p.band_count)};
  };
  for (size_t k = first; k < edges_.size(); ++k) {
    const auto [b0, b1] = bands_of(edges_[k]);
    for (int b = b0; b <= b1; ++b) ++counts[size_t(b)];
  }
  const uint32_t base = static_cast<uint32_t>(band_edges_.size());
  uint32_t at = base;
  std::vector<uint32_t> fill(size_t(p.band_count));
  for (int b = 0; b < p.band_count; ++b) {
    band_offsets_.push_back(at);
    fill[size_t(b)] = at;
    at += counts[size_t(b)];
  }
  band_offsets_.push_back(at);
  band_edges_.resize(at);
  for (size_t k = first; k < edges_.size(); ++k) {
    const auto [b0, b1] = bands_of(edges_[k]);
    for (int b = b0; b <= b1; ++b) band_edges_[fill[size_t(b)]++] = static_cast<uint32_t>(k - first);
  }
  polygons_.push_back(p);
  return true;
}

void polygon_index::finish() {
  if (polygons_.empty()) return;
  min_x_ = min_y_ = std::numeric_limits<double>::infinity();
  max_x_ = max_y_ = -std::numeric_limits<double>::infinity();
  for (const polygon& p : polygons_) {
    min_x_ = std::min(min_x_, p.min_x);
    max_x_ = std::max(max_x_, p.max_x);
    min_y_ = std::min(min_y_, p.min_y);
    max_y_ = std::max(max_y_, p.max_y);
  }
  const int side =
      std::clamp(static_cast<int>(2 * std::sqrt(double(polygons_.size()))), 1, kMaxBucketsPerSide);
  buckets_x_ = buckets_y_ = side;
  bucket_w_ = (max_x_ - min_x_) / side;
  bucket_h_ = (max_y_ - min_y_) / side;
  if (!(bucket_w_ > 0)) bucket_w_ = 1;
  if (!(bucket_h_ > 0)) bucket_h_ = 1;

  auto range = [&](const polygon& p) {
    return std::array{clamp_index((p.min_x - min_x_) / bucket_w_, buckets_x_),
                      clamp_index((p.max_x - min_x_) / bucket_w_, buckets_x_),
                      clamp_index((p.min_y - min_y_) / bucket_h_, buckets_y_),
                      clamp_index((p.max_y - min_y_) / bucket_h_, buckets_y_)};
  };
  const size_t buckets = size_t(buckets_x_) * size_t(buckets_y_);
  std::vector<uint32_t> counts(buckets, 0);
  for (const polygon& p : polygons_) {
    const auto r = range(p);
    for (int by = r[2]; by <= r[3]; ++by)
      for (int bx = r[0]; bx <= r[1]; ++bx) ++counts[size_t(by) * size_t(buckets_x_) + size_t(bx)];
  }
  bucket_offsets_.assign(buckets + 1, 0);
  for (size_t b = 0; b < buckets; ++b) bucket_offsets_[b + 1] = bucket_offsets_[b] + counts[b];
  bucket_polygons_.resize(bucket_offsets_[buckets]);
  std::vector<uint32_t> fill(bucket_offsets_.begin(), bucket_offsets_.end() - 1);
  for (size_t k = 0; k < polygons_.size(); ++k) {
    const auto r = range(polygons_[k]);
    for (int by = r[2]; by <= r[3]; ++by)
      for (int bx = r[0]; bx <= r[1]; ++bx)
        bucket_polygons_[fill[size_t(by) * size_t(buckets_x_) + size_t(bx)]++] = static_cast<uint32_t>(k);
  }
}

bool polygon_index::contains(const polygon& p, double x, double y) const {
  if (x < p.min_x || x > p.max_x || y < p.min_y || y > p.max_y) return false;
  const int band = clamp_index((y - p.min_y) / p.band_height, p.band_count);
  const uint32_t* begin = band_edges_.data() + band_offsets_[p.first_band + size_t(band)];
  const uint32_t* end = band_edges_.data() + band_offsets_[p.first_band + size_t(band) + 1];
  const edge* edges = edges_.data() + p.first_edge;
  bool inside = false;
  for (const uint32_t* k = begin; k != end; ++k) {
    const edge& e = edges[*k];
    // Half-open in y, so a ray through a vertex counts it once.
    if ((e.y1 > y) != (e.y2 > y)) {
      const double cross = e.x1 + (y - e.y1) * (e.x2 - e.x1) / (e.y2 - e.y1);
      if (x < cross) inside = !inside;
    }
  }
  return inside;
}

int32_t polygon_index::class_at(double x, double y) const {
  if (polygons_.empty() || !(x >= min_x_ && x <= max_x_ && y >= min_y_ && y <= max_y_)) return -1;
  const size_t bucket = size_t(clamp_index((y - min_y_) / bucket_h_, buckets_y_)) * size_t(buckets_x_) +
                        size_t(clamp_index((x - min_x_) / bucket_w_, buckets_x_));
  for (uint32_t k = bucket_offsets_[bucket]; k < bucket_offsets_[bucket + 1]; ++k) {
    const polygon& p = polygons_[bucket_polygons_[k]];
    if (contains(p, x, y)) return p.cls;
  }
  return -1;
}

}  // namespace icecomp::geodata
