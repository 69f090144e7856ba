#include "geodata/polygon_index.h"

#include <ogr_geometry.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace icecomp::geodata {

namespace {

// Edges per band aimed at: more bands cost memory for long edges, fewer
// cost tests per point.
constexpr size_t kEdgesPerBand = 4;
constexpr int kMaxBands = 1 << 16;
// An edge is listed in every band it meets, so long edges cost bands x
// edges: a polygon whose many edges each span its height (a comb, a
// zigzag) would take gigabytes at the full band count. Its band count is
// halved until its entries stay within this many per edge (64 bytes, twice
// the edge itself), which holds memory proportional to the edges; which
// edges a point is tested against, and so every answer, does not depend on
// the band count.
constexpr size_t kBandEntriesPerEdge = 16;
// Likewise a polygon is listed in every bucket its envelope meets: the
// bucket grid is made coarser until its entries stay within this many per
// polygon.
constexpr size_t kBucketEntriesPerPolygon = 32;
constexpr int kMaxBucketsPerSide = 512;

// floor(v) clamped to 0..n-1, NaN to 0; clamped before the cast, which
// would be undefined for a value beyond int's range.
int clamp_index(double v, int n) {
  if (!(v >= 0)) return 0;
  if (v >= n) return n - 1;
  return static_cast<int>(v);
}

bool in_bounds(double v) { return std::abs(v) <= polygon_index::kMaxCoordinate; }

}  // namespace

std::string polygon_index::refusal(outcome o) {
  switch (o) {
    case outcome::bad_coordinate: {
      // The bound is a power of ten, written as one: 1e12.
      const std::string bound = "1e" + std::to_string(std::lround(std::log10(kMaxCoordinate)));
      return "has a vertex that is not a number, infinite or beyond " + bound +
             " in size, far off the Earth in any system; mend or remove that feature";
    }
    case outcome::too_intricate:
      return "is a polygon too intricate to sample: more than " + std::to_string(kMaxBandEdges) +
             " of its edges lie side by side across its height; simplify it or split it into smaller features";
    case outcome::added:
    case outcome::no_polygon:
      break;
  }
  return "";
}

bool polygon_index::add_ring(const OGRSimpleCurve& ring) {
  const int n = ring.getNumPoints();
  for (int k = 0; k < n; ++k)
    if (!in_bounds(ring.getX(k)) || !in_bounds(ring.getY(k))) return false;
  for (int k = 0; k + 1 < n; ++k) {
    edge e{ring.getX(k), ring.getY(k), ring.getX(k + 1), ring.getY(k + 1)};
    if (e.y1 != e.y2) edges_.push_back(e);  // a level edge never crosses a level ray
  }
  // Rings are closed in every OGR format, but close one that is not.
  if (n > 2 && (ring.getX(0) != ring.getX(n - 1) || ring.getY(0) != ring.getY(n - 1))) {
    edge e{ring.getX(n - 1), ring.getY(n - 1), ring.getX(0), ring.getY(0)};
    if (e.y1 != e.y2) edges_.push_back(e);
  }
  return true;
}

bool polygon_index::add_polygons(const OGRGeometry& geometry, bool& any) {
  const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
  if (type == wkbPolygon || type == wkbTriangle) {
    const auto& poly = *geometry.toPolygon();
    if (poly.IsEmpty()) return true;
    any = true;
    if (!add_ring(*poly.getExteriorRing())) return false;
    for (int k = 0; k < poly.getNumInteriorRings(); ++k)
      if (!add_ring(*poly.getInteriorRing(k))) return false;
    return true;
  }
  if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
    for (const OGRGeometry* part : *geometry.toGeometryCollection())
      if (!add_polygons(*part, any)) return false;
  }
  return true;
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

polygon_index::outcome polygon_index::add(const OGRGeometry& geometry, int32_t cls) {
  const size_t first = edges_.size();
  bool any = false, sound = true;
  if (geometry.hasCurveGeometry()) {
    std::unique_ptr<OGRGeometry> linear(geometry.getLinearGeometry());
    if (linear) sound = add_polygons(*linear, any);
  } else {
    sound = add_polygons(geometry, any);
  }
  auto drop = [&](outcome o) {
    edges_.resize(first);
    return o;
  };
  if (!sound) return drop(outcome::bad_coordinate);
  if (!any) return drop(outcome::no_polygon);
  if (edges_.size() == first) return outcome::added;
  // Band entries number edges within their polygon in 32 bits.
  if (edges_.size() - first > std::numeric_limits<uint32_t>::max()) return drop(outcome::too_intricate);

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

  // Each edge goes into every band its y range meets. Bands are counted
  // from where edges begin and end, so that trying a band count costs the
  // edges, not the entries.
  auto bands_of = [&](const edge& e) {
    const double lo = std::min(e.y1, e.y2), hi = std::max(e.y1, e.y2);
    return std::pair{clamp_index((lo - p.min_y) / p.band_height, p.band_count),
                     clamp_index((hi - p.min_y) / p.band_height, p.band_count)};
  };
  std::vector<size_t> counts, ends;
  size_t entries = 0;
  int bands = static_cast<int>(std::clamp<size_t>(p.edge_count / kEdgesPerBand, 1, kMaxBands));
  for (;;) {
    p.band_count = bands;
    p.band_height = (p.max_y - p.min_y) / p.band_count;
    if (!(p.band_height > 0)) {
      p.band_count = 1;
      p.band_height = 1;
    }
    // counts[b] first holds the edges that begin in band b, ends[b] those
    // that end in it; a running sum gives the edges across each band.
    counts.assign(size_t(p.band_count), 0);
    ends.assign(size_t(p.band_count), 0);
    for (size_t k = first; k < edges_.size(); ++k) {
      const auto [b0, b1] = bands_of(edges_[k]);
      ++counts[size_t(b0)];
      ++ends[size_t(b1)];
    }
    entries = 0;
    size_t open = 0;
    for (size_t b = 0; b < counts.size(); ++b) {
      open += counts[b];
      counts[b] = open;
      open -= ends[b];
      entries += counts[b];
    }
    if (p.band_count == 1 || entries <= kBandEntriesPerEdge * p.edge_count) break;
    bands = p.band_count / 2;
  }
  // The busiest band is what a lookup may cost; no band count lowers it
  // below the edges that one horizontal line crosses.
  if (*std::max_element(counts.begin(), counts.end()) > kMaxBandEdges) return drop(outcome::too_intricate);

  p.first_band = band_offsets_.size();
  size_t at = band_edges_.size();
  std::vector<size_t> fill(size_t(p.band_count));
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
  return outcome::added;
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
  auto range = [&](const polygon& p) {
    return std::array{clamp_index((p.min_x - min_x_) / bucket_w_, buckets_x_),
                      clamp_index((p.max_x - min_x_) / bucket_w_, buckets_x_),
                      clamp_index((p.min_y - min_y_) / bucket_h_, buckets_y_),
                      clamp_index((p.max_y - min_y_) / bucket_h_, buckets_y_)};
  };
  // As with the bands, which polygons a point is tested against, in their
  // order, does not depend on the grid's size.
  int side = std::clamp(static_cast<int>(2 * std::sqrt(double(polygons_.size()))), 1, kMaxBucketsPerSide);
  for (;;) {
    buckets_x_ = buckets_y_ = side;
    bucket_w_ = (max_x_ - min_x_) / side;
    bucket_h_ = (max_y_ - min_y_) / side;
    if (!(bucket_w_ > 0)) bucket_w_ = 1;
    if (!(bucket_h_ > 0)) bucket_h_ = 1;
    size_t entries = 0;
    for (const polygon& p : polygons_) {
      const auto r = range(p);
      entries += size_t(r[1] - r[0] + 1) * size_t(r[3] - r[2] + 1);
    }
    if (side == 1 || entries <= kBucketEntriesPerPolygon * polygons_.size()) break;
    side /= 2;
  }

  const size_t buckets = size_t(buckets_x_) * size_t(buckets_y_);
  std::vector<size_t> counts(buckets, 0);
  for (const polygon& p : polygons_) {
    const auto r = range(p);
    for (int by = r[2]; by <= r[3]; ++by)
      for (int bx = r[0]; bx <= r[1]; ++bx) ++counts[size_t(by) * size_t(buckets_x_) + size_t(bx)];
  }
  bucket_offsets_.assign(buckets + 1, 0);
  for (size_t b = 0; b < buckets; ++b) bucket_offsets_[b + 1] = bucket_offsets_[b] + counts[b];
  bucket_polygons_.resize(bucket_offsets_[buckets]);
  std::vector<size_t> fill(bucket_offsets_.begin(), bucket_offsets_.end() - 1);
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
  for (size_t k = bucket_offsets_[bucket]; k < bucket_offsets_[bucket + 1]; ++k) {
    const polygon& p = polygons_[bucket_polygons_[k]];
    if (contains(p, x, y)) return p.cls;
  }
  return -1;
}

}  // namespace icecomp::geodata
