/*
 * Checks the choice of the smallest window around the observed cells and the bytes of a dated
 * record cut to such a window. Cells count columns and rows from 1, a window's col0 and row0 from
 * 0, and columns may run on from 1440 to 1.
 */
#include "import/grid_window.h"

#include <gtest/gtest.h>

#include "base/grid.h"
#include "base/grid_geometry.h"
#include "import/chart_cells.h"
#include "import/regional_file.h"

namespace icecomp::import {
namespace {

std::vector<int8_t> grid_with(const std::vector<grid_cell>& observed) {
  std::vector<int8_t> g(kCells, kNoObservationByte);
  for (grid_cell c : observed) g[size_t(c.index())] = 50;
  return g;
}

// The widest run of empty columns is left out. With columns 1, 720 and 1440 that is the 719
// between 720 and 1440, so the window starts at 1440 and is 1440 - 719 = 721 wide.
TEST(GridWindow, SmallestWrappingWhereShorter) {
  struct {
    std::vector<grid_cell> cells;
    grid_window window;
  } const cases[] = {
      {{{10, 5}}, {9, 4, 1, 1}},
      {{{10, 5}, {20, 7}}, {9, 4, 11, 3}},
      {{{1, 1}, {1440, 180}}, {1439, 0, 2, 180}},          // across 0 E: columns 1440 and 1
      {{{1400, 3}, {30, 3}}, {1399, 2, 71, 1}},            // 1400..1440 and 1..30
      {{{1, 3}, {720, 3}, {1440, 3}}, {1439, 2, 721, 1}},  // gaps of 718 and 719: leave out the larger
      {{{100, 3}, {820, 3}}, {99, 2, 721, 1}},             // equal: the plain run
  };
  for (const auto& c : cases) {
    const auto g = grid_with(c.cells);
    const auto w = smallest_window({&g});
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(*w, c.window) << w->col0 << "," << w->row0 << "," << w->ncol << "," << w->nrow;
    for (grid_cell cell : c.cells) EXPECT_TRUE(window_holds(*w, cell.column, cell.row));
  }
  const auto empty = grid_with({});
  EXPECT_FALSE(smallest_window({&empty}).has_value());
}

// The window takes column 1440 before column 1. Cell (1440, 3) is left unset and must come out as
// the byte -1.
TEST(GridWindow, RecordCutToAWrappingWindow) {
  auto g = grid_with({});
  g[size_t(grid_cell{1440, 2}.index())] = 92;
  g[size_t(grid_cell{1, 2}.index())] = 7;
  g[size_t(grid_cell{1, 3}.index())] = 101;
  const grid_window w{1439, 1, 2, 2};
  const std::string r = record_bytes({2012, 9, 4}, g, w);
  // A date line of 12 bytes and two rows of 2 cells plus CR LF make 20.
  ASSERT_EQ(int64_t(r.size()), record_size(w));
  EXPECT_EQ(r, std::string("04.09.2012\r\n") + char(92) + char(7) + "\r\n" + char(-1) + char(101) + "\r\n");
}

}  // namespace
}  // namespace icecomp::import
