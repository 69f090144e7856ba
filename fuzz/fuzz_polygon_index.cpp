// The polygon index with arbitrary polygons: the input is a little program
// that builds features of parts and rings (holes) from coordinates on a
// fine lattice, at the edges of the coordinate bound, non-finite or raw
// doubles, and combs of up to 32,766 edges that each span their polygon.
//
// Every geometry must be added, or refused for the reason that holds: a
// vertex out of bounds, or (only when it has more edges than a lookup may
// test) too intricate. After the last one, the index must give, at every
// vertex, between vertices and beside them, the class the plain even-odd
// rule over every edge of the polygons added gives, the first polygon
// winning.
#include <ogr_geometry.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "geodata/dataset.h"
#include "geodata/polygon_index.h"

namespace icecomp::fuzz {
namespace {

using geodata::polygon_index;

constexpr size_t kMaxVertices = 300000;
// Query points times edges of the plain rule, per input.
constexpr size_t kReferenceWork = 1000000;

// Mostly a lattice of eighths, so that vertices and points share a y.
double coordinate(byte_reader& in) {
  static constexpr double kInf = std::numeric_limits<double>::infinity();
  static const double kEdges[16] = {0,
                                    polygon_index::kMaxCoordinate,
                                    -polygon_index::kMaxCoordinate,
                                    std::nextafter(polygon_index::kMaxCoordinate, kInf),
                                    -std::nextafter(polygon_index::kMaxCoordinate, kInf),
                                    std::numeric_limits<double>::max(),
                                    -std::numeric_limits<double>::max(),
                                    kInf,
                                    -kInf,
                                    std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::denorm_min(),
                                    -std::numeric_limits<double>::denorm_min(),
                                    1e-300,
                                    1e6,
                                    -3e7,
                                    2.5e11};
  const uint8_t s = in.byte();
  if (s < 192) return (int(s) - 96) / 8.0;
  if (s < 240) return kEdges[(s - 192) % 16];
  return in.raw();
}

using ring = std::vector<OGRRawPoint>;
using part = std::vector<ring>;  // the outer ring, then holes
struct feature {
  int32_t cls = 0;
  bool collection = false;  // a geometry collection rather than a multipolygon
  std::vector<part> parts;
};

std::vector<feature> decode(const uint8_t* data, size_t size) {
  byte_reader in(data, size);
  std::vector<feature> features;
  size_t vertices = 0;
  auto current_ring = [&]() -> ring& {
    if (features.empty()) features.emplace_back();
    if (features.back().parts.empty()) features.back().parts.emplace_back();
    if (features.back().parts.back().empty()) features.back().parts.back().emplace_back();
    return features.back().parts.back().back();
  };
  while (!in.done() && vertices < kMaxVertices) {
    const uint8_t op = in.byte();
    switch (op % 8) {
      case 0:
        features.emplace_back();
        features.back().cls = static_cast<int8_t>(in.byte());
        break;
      case 1:
        current_ring();
        features.back().parts.back().emplace_back();
        break;
      case 5:
        current_ring();
        features.back().parts.emplace_back();
        break;
      case 6: {  // a comb: teeth down from y0 + h to y0 and up again, from x0 to x0 + w
        const int teeth = in.byte() | ((in.byte() & 0x3f) << 8);  // up to twice what a band may hold
        const double x0 = coordinate(in), y0 = coordinate(in), w = coordinate(in), h = coordinate(in);
        ring& r = current_ring();
        for (int k = 0; k < teeth && vertices < kMaxVertices; ++k, vertices += 2) {
          r.push_back({x0 + w * (2 * k) / (2 * teeth), y0 + h});
          r.push_back({x0 + w * (2 * k + 1) / (2 * teeth), y0});
        }
        break;
      }
      case 7:
        current_ring();
        features.back().collection = !features.back().collection;
        break;
      default: {
        const double x = coordinate(in), y = coordinate(in);
        current_ring().push_back({x, y});
        ++vertices;
      }
    }
  }
  return features;
}

std::unique_ptr<OGRPolygon> make_polygon(const part& rings) {
  auto polygon = std::make_unique<OGRPolygon>();
  for (const ring& r : rings) {
    OGRLinearRing lr;
    lr.setPoints(static_cast<int>(r.size()), r.data());
    lr.closeRings();  // as every format gives them
    polygon->addRing(&lr);
  }
  return polygon;
}

std::unique_ptr<OGRGeometry> make_geometry(const feature& f) {
  if (f.parts.size() == 1 && !f.collection) return make_polygon(f.parts[0]);
  std::unique_ptr<OGRGeometryCollection> parts =
      f.collection ? std::make_unique<OGRGeometryCollection>() : std::make_unique<OGRMultiPolygon>();
  for (const part& p : f.parts) parts->addGeometryDirectly(make_polygon(p).release());
  return parts;
}

// A polygon as the plain rule sees it: every edge of every ring, level
// ones left out, in the envelope of those edges.
struct plain_polygon {
  int32_t cls;
  std::vector<OGRRawPoint> from, to;
  double min_x = INFINITY, max_x = -INFINITY, min_y = INFINITY, max_y = -INFINITY;

  ICECOMP_FUZZ_CHECK bool contains(double x, double y) const {
    if (!(x >= min_x && x <= max_x && y >= min_y && y <= max_y)) return false;
    bool inside = false;
    for (size_t k = 0; k < from.size(); ++k) {
      const OGRRawPoint a = from[k], b = to[k];
      if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    return inside;
  }
};

bool in_bounds(double v) { return std::abs(v) <= polygon_index::kMaxCoordinate; }

// What the index must say of `geometry`, and the polygon it must then hold.
struct expectation {
  bool any_polygon = false, bad_vertex = false;
  plain_polygon plain;
};

void walk(const OGRGeometry& geometry, expectation& e) {
  const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
  if (type == wkbPolygon) {
    const OGRPolygon& polygon = *geometry.toPolygon();
    if (polygon.IsEmpty()) return;
    e.any_polygon = true;
    for (const OGRLinearRing* r : polygon) {
      const int n = r->getNumPoints();
      for (int k = 0; k < n; ++k)
        e.bad_vertex = e.bad_vertex || !in_bounds(r->getX(k)) || !in_bounds(r->getY(k));
      for (int k = 0; k + 1 < n; ++k) {
        const OGRRawPoint a{r->getX(k), r->getY(k)}, b{r->getX(k + 1), r->getY(k + 1)};
        if (a.y == b.y) continue;
        e.plain.from.push_back(a);
        e.plain.to.push_back(b);
        e.plain.min_x = std::min({e.plain.min_x, a.x, b.x});
        e.plain.max_x = std::max({e.plain.max_x, a.x, b.x});
        e.plain.min_y = std::min({e.plain.min_y, a.y, b.y});
        e.plain.max_y = std::max({e.plain.max_y, a.y, b.y});
      }
    }
    return;
  }
  for (const OGRGeometry* part : *geometry.toGeometryCollection()) walk(*part, e);
}

ICECOMP_FUZZ_CHECK int32_t plain_class(const std::vector<plain_polygon>& polygons, double x, double y) {
  for (const plain_polygon& p : polygons)
    if (p.contains(x, y)) return p.cls;
  return -1;
}

}  // namespace
}  // namespace icecomp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace icecomp;
  using namespace icecomp::fuzz;
  geodata::start_gdal();  // GDAL's warnings (unclosed rings, ...) off the console
  const std::vector<feature> features = decode(data, size);

  polygon_index index;
  std::vector<plain_polygon> added;
  size_t edges = 0;
  for (const feature& f : features) {
    const std::unique_ptr<OGRGeometry> geometry = make_geometry(f);
    expectation e;
    e.plain.cls = f.cls;
    walk(*geometry, e);
    require(polygon_index::holds_polygon(*geometry) == e.any_polygon, "holds_polygon disagrees");
    const polygon_index::outcome o = index.add(*geometry, f.cls);
    if (e.bad_vertex && e.any_polygon) {
      require(o == polygon_index::outcome::bad_coordinate, "a vertex out of bounds was not refused");
      continue;
    }
    if (!e.any_polygon) {
      require(o == polygon_index::outcome::no_polygon, "an empty geometry was not reported as such");
      continue;
    }
    if (o == polygon_index::outcome::too_intricate) {
      require(e.plain.from.size() > polygon_index::kMaxBandEdges,
              "a polygon of " + std::to_string(e.plain.from.size()) + " edges refused as too intricate");
      continue;
    }
    require(o == polygon_index::outcome::added, "a sound polygon was not added");
    edges += e.plain.from.size();
    if (!e.plain.from.empty()) added.push_back(std::move(e.plain));
  }
  index.finish();
  require(index.edges() == edges,
          "the index keeps " + std::to_string(index.edges()) + " edges of " + std::to_string(edges));
  require(index.band_entries() <= 16 * edges, "band entries beyond their budget");
  require(index.bucket_entries() <= 32 * index.size(), "bucket entries beyond their budget");

  // Points at, between and beside the vertices, as many as the plain rule
  // can afford.
  std::vector<OGRRawPoint> points = {{NAN, 0}, {0, NAN}, {INFINITY, 0}, {0, -INFINITY}};
  for (const plain_polygon& p : added) {
    for (size_t k = 0; k < p.from.size(); ++k) {
      const OGRRawPoint a = p.from[k], b = p.to[k];
      points.push_back(a);
      points.push_back({a.x / 2 + b.x / 2, a.y / 2 + b.y / 2});
      points.push_back({std::nextafter(a.x, -INFINITY), a.y});
      points.push_back({a.x + 0.0625, a.y});
    }
  }
  const size_t affordable = std::max<size_t>(64, kReferenceWork / std::max<size_t>(1, edges));
  const size_t stride = std::max<size_t>(1, points.size() / affordable);
  for (size_t k = 0; k < points.size(); k += stride) {
    const auto [x, y] = points[k];
    const int32_t got = index.class_at(x, y), expected = plain_class(added, x, y);
    if (got != expected) {
      finding("class " + std::to_string(got) + " for " + std::to_string(expected) + " at (" +
              std::to_string(x) + ", " + std::to_string(y) + ")");
    }
  }
  return 0;
}
