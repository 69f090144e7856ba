// The polygon index against a plain even-odd test over every edge, on
// polygons whose points land on vertices and edges; its memory and cost on
// polygons of many long edges; and the polygons it refuses.
#include "geodata/polygon_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace icecomp::geodata {
namespace {

using ring = std::vector<std::pair<double, double>>;
using rings = std::vector<ring>;  // the first is the outer ring, the rest holes

OGRLinearRing make_ring(const ring& points) {
  OGRLinearRing r;
  r.setNumPoints(static_cast<int>(points.size()));
  for (size_t k = 0; k < points.size(); ++k)
    r.setPoint(static_cast<int>(k), points[k].first, points[k].second);
  r.closeRings();
  return r;
}

OGRPolygon make_polygon(const rings& polygon) {
  OGRPolygon p;
  for (const ring& r : polygon) {
    OGRLinearRing lr = make_ring(r);
    p.addRing(&lr);
  }
  return p;
}

// A polygon of one or more parts, by the plain rule: even-odd over every
// edge of every ring (each ring closed), half-open in y.
struct reference_polygon {
  std::vector<rings> parts;
  int32_t cls;

  bool contains(double x, double y) const {
    bool inside = false;
    for (const rings& part : parts) {
      for (const ring& r : part) {
        for (size_t k = 0; k < r.size(); ++k) {
          const auto [x1, y1] = r[k];
          const auto [x2, y2] = r[(k + 1) % r.size()];
          if ((y1 > y) != (y2 > y) && x < x1 + (y - y1) * (x2 - x1) / (y2 - y1)) inside = !inside;
        }
      }
    }
    return inside;
  }
};

void add_to(polygon_index& index, const reference_polygon& p) {
  ASSERT_FALSE(p.parts.empty());
  if (p.parts.size() == 1) {
    ASSERT_EQ(index.add(make_polygon(p.parts[0]), p.cls), polygon_index::outcome::added);
    return;
  }
  OGRMultiPolygon multi;
  for (const rings& part : p.parts) {
    OGRPolygon poly = make_polygon(part);
    multi.addGeometry(&poly);
  }
  ASSERT_EQ(index.add(multi, p.cls), polygon_index::outcome::added);
}

int32_t reference_class(const std::vector<reference_polygon>& polygons, double x, double y) {
  for (const reference_polygon& p : polygons)
    if (p.contains(x, y)) return p.cls;
  return -1;
}

// Points on and between the vertices of every polygon (up to `per_ring` a ring),
// beside them at their y, and anywhere in
// (and a little beyond) the box, each compared with the plain rule.
void expect_same_classes(const polygon_index& index, const std::vector<reference_polygon>& polygons,
                         double lo, double hi, int random_points, std::mt19937& rng, size_t per_ring = 64) {
  std::vector<std::pair<double, double>> points;
  for (const reference_polygon& p : polygons)
    for (const rings& part : p.parts)
      for (const ring& r : part)
        for (size_t k = 0; per_ring > 0 && k < r.size(); k += std::max<size_t>(1, r.size() / per_ring)) {
          const auto [x1, y1] = r[k];
          const auto [x2, y2] = r[(k + 1) % r.size()];
          points.push_back({x1, y1});
          points.push_back({(x1 + x2) / 2, (y1 + y2) / 2});
          points.push_back({x1 - 0.5, y1});
          points.push_back({x1 + 0.5, y1});
        }
  std::uniform_real_distribution<double> anywhere(lo - 1, hi + 1);
  std::uniform_int_distribution<int> lattice(int(lo) - 1, int(hi) + 1);
  for (int k = 0; k < random_points; ++k) {
    points.push_back({anywhere(rng), anywhere(rng)});
    points.push_back({anywhere(rng), lattice(rng)});
  }
  int wrong = 0;
  for (const auto& [x, y] : points) {
    const int32_t expected = reference_class(polygons, x, y);
    const int32_t got = index.class_at(x, y);
    if (got != expected && ++wrong <= 5)
      ADD_FAILURE() << "(" << x << ", " << y << "): " << got << " for " << expected;
  }
  EXPECT_EQ(wrong, 0) << "of " << points.size() << " points";
}

// A ring of `n` vertices on a coarse lattice, so that points and vertices
// often share a y.
ring random_ring(std::mt19937& rng, double x0, double y0, double size, int n) {
  std::uniform_int_distribution<int> step(0, 8);
  ring r;
  for (int k = 0; k < n; ++k) r.push_back({x0 + size * step(rng) / 8, y0 + size * step(rng) / 8});
  return r;
}

// Down and up across the whole height 0..1, `teeth` times, between x = 0
// and x = width: every edge but the level one that closes it spans the
// polygon's height.
ring comb(int teeth, double width) {
  ring r;
  for (int k = 0; k < teeth; ++k) {
    r.push_back({width * (2 * k) / (2 * teeth), 1.0});
    r.push_back({width * (2 * k + 1) / (2 * teeth), 0.0});
  }
  r.push_back({width, 1.0});
  return r;
}

TEST(PolygonIndex, SameClassesAsThePlainRuleWithHolesPartsAndOverlaps) {
  std::mt19937 rng(26);
  std::vector<reference_polygon> polygons;
  std::uniform_real_distribution<double> where(0, 90);
  for (int k = 0; k < 150; ++k) {
    const double x0 = std::floor(where(rng)), y0 = std::floor(where(rng));
    reference_polygon p{{{random_ring(rng, x0, y0, 10, 3 + k % 40)}}, k % 7};
    if (k % 3 == 0) p.parts[0].push_back(random_ring(rng, x0 + 2, y0 + 2, 5, 4));  // a hole, maybe crossing
    if (k % 5 == 0) p.parts.push_back({random_ring(rng, x0 + 5, y0, 10, 5)});
    polygons.push_back(std::move(p));
  }
  // A few polygons whose envelopes cover everything, and a comb whose
  // edges span its height, so that the band and bucket counts are cut.
  for (int k = 0; k < 40; ++k) polygons.push_back({{{random_ring(rng, -5, -5, 110, 6)}}, 10 + k});
  ring teeth = comb(500, 100);
  for (auto& [x, y] : teeth) y = y * 50;
  polygons.push_back({{{teeth}}, 99});

  polygon_index index;
  for (const reference_polygon& p : polygons) add_to(index, p);
  index.finish();
  expect_same_classes(index, polygons, 0, 100, 5000, rng);
}

TEST(PolygonIndex, MemoryGrowsWithTheEdgesAndPolygonsNotTheirProduct) {
  // 16,000 edges each spanning the height: at one entry per edge and band
  // that would be tens of millions of entries.
  std::mt19937 rng(3);
  const std::vector<reference_polygon> combs = {{{{comb(8000, 1000)}}, 1}};
  polygon_index index;
  add_to(index, combs[0]);
  index.finish();
  EXPECT_LE(index.band_entries(), 16 * index.edges());
  expect_same_classes(index, combs, 0, 1000, 50, rng);

  // 3,000 slivers that each reach across the whole extent, and many small
  // polygons between them.
  std::vector<reference_polygon> overlapping;
  for (int k = 0; k < 3000; ++k) {
    const double y = k / 60.0;
    overlapping.push_back({{{{{0, y}, {100, y + 50}, {100, y + 50.01}, {0, y + 0.01}}}}, k});
  }
  for (int k = 0; k < 3000; ++k) {
    const double x = k % 60, y = k / 60;
    overlapping.push_back({{{{{x, y}, {x + 1, y}, {x, y + 1}}}}, 5000 + k});
  }
  polygon_index many;
  for (const reference_polygon& p : overlapping) add_to(many, p);
  many.finish();
  EXPECT_LE(many.bucket_entries(), 32 * many.size());
  expect_same_classes(many, overlapping, 0, 100, 2000, rng, 0);
}

TEST(PolygonIndex, PolygonTooIntricateToSampleIsRefusedQuickly) {
  // 1.1 million edges across the height: every horizontal line crosses
  // all of them.
  const auto start = std::chrono::steady_clock::now();
  const OGRPolygon huge = make_polygon({comb(550000, 1e6)});
  polygon_index index;
  EXPECT_EQ(index.add(huge, 1), polygon_index::outcome::too_intricate);
  EXPECT_EQ(index.edges(), 0u);
  EXPECT_EQ(index.band_entries(), 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  // Just within the limit, it is kept; the index goes on after a refusal.
  const std::vector<reference_polygon> within = {
      {{{comb(int(polygon_index::kMaxBandEdges / 2) - 2, 100)}}, 2}};
  add_to(index, within[0]);
  index.finish();
  std::mt19937 rng(5);
  expect_same_classes(index, within, 0, 100, 200, rng);
}

TEST(PolygonIndex, NonFiniteAndAbsurdCoordinatesAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const ring square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  struct {
    const char* name;
    double x, y;
  } const cases[] = {
      {"NaN x", nan, 5},
      {"NaN y", 5, nan},
      {"infinite x", inf, 5},
      {"infinite y", 5, -inf},
      {"1e13", 1e13, 5},
      {"-1e300", 5, -1e300},
      {"max", std::numeric_limits<double>::max(), 0},
  };
  for (const auto& c : cases) {
    for (int place = 0; place < 3; ++place) {
      // In the outer ring, in a hole, in a later part.
      const ring bad = {{2, 2}, {c.x, c.y}, {8, 8}, {2, 2}};
      OGRMultiPolygon multi;
      OGRPolygon first = make_polygon(place == 0   ? rings{bad}
                                      : place == 1 ? rings{square, bad}
                                                   : rings{square});
      multi.addGeometry(&first);
      OGRPolygon later = make_polygon({bad});
      if (place == 2) multi.addGeometry(&later);
      polygon_index index;
      EXPECT_EQ(index.add(multi, 1), polygon_index::outcome::bad_coordinate) << c.name << " " << place;
      EXPECT_EQ(index.edges(), 0u) << c.name;
      // Nothing of it stays behind.
      EXPECT_EQ(index.add(make_polygon({square}), 2), polygon_index::outcome::added);
      index.finish();
      EXPECT_EQ(index.class_at(1, 1), 2) << c.name;
    }
  }
  EXPECT_NE(
      std::string(polygon_index::refusal(polygon_index::outcome::bad_coordinate)).find("mend or remove"),
      std::string::npos);
}

TEST(PolygonIndex, CoordinatesAtTheBoundAndTinyExtentsStayExact) {
  const double big = polygon_index::kMaxCoordinate;
  std::mt19937 rng(7);
  const std::vector<reference_polygon> polygons = {
      {{{{{-big, -big}, {big, -big}, {big, big}, {-big, big}}, {{-1, -1}, {1, -1}, {0, 1}}}}, 1},
      {{{{{0, 0}, {1e-300, 0}, {0, 1e-300}}}}, 2},
      {{{{{5, 5}, {5 + 4e-324, 5}, {5, 5 + 4e-324}}}}, 3},
  };
  polygon_index index;
  for (const reference_polygon& p : polygons) add_to(index, p);
  index.finish();
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{
           {0, 0}, {0, 0.5}, {2, 0}, {-big, -big}, {big * 0.999, 0}, {1e-301, 1e-301}, {5, 5}, {1e11, -1e11}})
    EXPECT_EQ(index.class_at(x, y), reference_class(polygons, x, y)) << x << " " << y;
  expect_same_classes(index, polygons, -2, 2, 200, rng);
}

}  // namespace
}  // namespace icecomp::geodata
