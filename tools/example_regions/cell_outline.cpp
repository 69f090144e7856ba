#include "cell_outline.h"

#include <cstdint>
#include <unordered_map>

namespace icecomp_example {

namespace {

constexpr int kCols = 1440;

struct edge {
  lattice_point from, to;
  bool used = false;
};

int64_t key_of(lattice_point p) { return int64_t{p.y} * (kCols + 1) + (p.x % kCols); }

}  // namespace

std::vector<lattice_ring> outline_cells(int rows, const std::function<bool(int col, int row)>& inside) {
  const auto in = [&](int col, int row) {
    if (row < 1 || row > rows) return false;
    const int c = (col - 1 + kCols) % kCols + 1;
    return inside(c, row);
  };
  // Every side between a cell of the set and one outside it, directed so
  // that the cell lies on its left (north up, east right).
  std::vector<edge> edges;
  for (int row = 1; row <= rows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      if (!in(col, row)) continue;
      const int x0 = col - 1, x1 = col, y_north = row - 1, y_south = row;
      if (!in(col, row + 1)) edges.push_back({{x0, y_south}, {x1, y_south}});
      if (!in(col + 1, row)) edges.push_back({{x1, y_south}, {x1, y_north}});
      if (!in(col, row - 1)) edges.push_back({{x1, y_north}, {x0, y_north}});
      if (!in(col - 1, row)) edges.push_back({{x0, y_north}, {x0, y_south}});
    }
  }
  std::unordered_multimap<int64_t, size_t> starting;
  for (size_t k = 0; k < edges.size(); ++k) starting.emplace(key_of(edges[k].from), k);

  std::vector<lattice_ring> rings;
  for (size_t first = 0; first < edges.size(); ++first) {
    if (edges[first].used) continue;
    lattice_ring ring = {edges[first].from};
    size_t k = first;
    while (true) {
      edges[k].used = true;
      // Keep x continuous across the 0 E seam, so that the ring's points
      // follow each other without a jump of 360 degrees.
      const lattice_point back = ring.back();
      lattice_point to = edges[k].to;
      const int dx = (to.x - back.x % kCols + kCols) % kCols;
      to.x = back.x + (dx > kCols / 2 ? dx - kCols : dx);
      ring.push_back(to);
      size_t next = edges.size();
      const auto [lo, hi] = starting.equal_range(key_of(edges[k].to));
      for (auto it = lo; it != hi; ++it) {
        if (!edges[it->second].used) {
          next = it->second;
          break;
        }
      }
      if (next == edges.size()) break;
      k = next;
    }
    rings.push_back(std::move(ring));
  }
  return rings;
}

}  // namespace icecomp_example
