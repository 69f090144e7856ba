// The vector fold against the fold rule cell by cell, at every width this
// machine runs: random cells and raw bytes, every nodata that changes the
// screening, cells near the limit, tails shorter than a vector, and the
// screenings it must decline.
#include "ingest/fold_vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace icecomp {
namespace {

// A machine with avx512 tests avx2 as well. With neither, the list is empty and the loops over it
// do nothing.
std::vector<vector_width> widths_here() {
  std::vector<vector_width> widths;
  const vector_width best = best_vector_width();
  if (best == vector_width::avx2 || best == vector_width::avx512) widths.push_back(vector_width::avx2);
  if (best == vector_width::avx512) widths.push_back(vector_width::avx512);
  return widths;
}

// The fold of one raw byte into a cell, as the rule says.
void fold_one(cell_stat& c, int16_t v, int8_t code, int8_t mixed, int32_t& accepted) {
  if (v == kNoObservation) return;
  // The source is settled before the count goes up, because a count of 0 is what marks the first
  // observation. With code 40 and mixed code 5, an empty cell becomes 40, a cell of 40 stays 40,
  // and a cell of 10 or 5 becomes 5.
  c.src = c.num == 0 || c.src == code ? code : mixed;
  // Until the store is finalised, mea holds the sum of the observations and not their mean.
  c.mea = static_cast<int16_t>(c.mea + v);
  c.num = static_cast<int16_t>(c.num + 1);
  c.min = std::min<int8_t>(c.min, static_cast<int8_t>(v));
  c.max = std::max<int8_t>(c.max, static_cast<int8_t>(v));
  ++accepted;
}

// A cell as ingestion leaves it: empty, or with observations under one of
// a few codes.
cell_stat random_cell(std::mt19937& rng, int16_t nodata) {
  std::uniform_int_distribution<int> pick(0, 9);
  if (pick(rng) < 3) return empty_cell(missing_code(nodata));
  const int8_t codes[] = {5, 10, 40, 70};
  // Counts run from 1 to 28, so a sum is at most 28 * 101 = 2828. That is far from the limit, so
  // the fold has no reason to decline these cells.
  const int num = 1 + pick(rng) * 3;
  const int lo = std::uniform_int_distribution<int>(0, 101)(rng);
  const int hi = std::uniform_int_distribution<int>(lo, 101)(rng);
  const int mea = std::min(32767, num * ((lo + hi) / 2));
  return cell_stat{static_cast<int16_t>(mea), static_cast<int16_t>(num), static_cast<int8_t>(lo),
                   static_cast<int8_t>(hi),   codes[pick(rng) % 4],      0};
}

// Compares every byte of the cells, including the last field, which fold_one never touches. The
// test for empty keeps memcmp from being handed the null pointer an empty vector may return.
bool same_cells(const std::vector<cell_stat>& a, const std::vector<cell_stat>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(cell_stat)) == 0);
}

TEST(FoldVector, FoldsLikeTheRuleForEveryNodata) {
  std::mt19937 rng(7);
  const int16_t nodatas[] = {122, 0, 1, 50, 100, 101, 105, 110, -1, -999, 32767};
  for (const vector_width width : widths_here()) {
    for (const int16_t nodata : nodatas) {
      const screening_lookup values = screening_table(missing_code(nodata));
      // Code 5 is also the mixed code, so there a first observation and a mixture leave the same
      // source.
      for (const int8_t code : {int8_t{40}, int8_t{5}}) {
        const vector_fold fold = make_vector_fold(values, code, 5, width);
        ASSERT_EQ(fold.width, width) << "nodata " << nodata;
        // The lengths sit on and around multiples of 4 and 8, the cells folded per step at the two
        // widths.
        for (int n : {0, 1, 3, 4, 7, 8, 9, 31, 32, 33, 36, 63, 64, 65, 340, 1440}) {
          std::vector<cell_stat> cells(static_cast<size_t>(n));
          std::vector<unsigned char> bytes(static_cast<size_t>(n));
          for (auto& c : cells) c = random_cell(rng, nodata);
          for (auto& b : bytes) b = static_cast<unsigned char>(rng());
          std::vector<cell_stat> want = cells;
          int32_t want_accepted = 0;
          int32_t got_accepted = 0;
          const int done = fold_vector(fold, bytes.data(), cells.data(), n, got_accepted);
          const int step = width == vector_width::avx512 ? 8 : 4;
          // Only whole vectors are folded: of 36 cells, avx2 does all 36 and avx512 does 32. The
          // rule is then applied to the first done cells alone, so the comparison of the full
          // vectors also shows that the tail was left as it was.
          EXPECT_EQ(done, n / step * step);
          for (int j = 0; j < done; ++j)
            fold_one(want[static_cast<size_t>(j)], values[bytes[static_cast<size_t>(j)]], code, 5,
                     want_accepted);
          EXPECT_TRUE(same_cells(cells, want)) << "nodata " << nodata << ", " << n << " cells";
          EXPECT_EQ(got_accepted, want_accepted);
        }
      }
    }
  }
}

TEST(FoldVector, EveryRawByteIntoEveryKindOfCell) {
  for (const vector_width width : widths_here()) {
    const screening_lookup values = screening_table(missing_code(122));
    const vector_fold fold = make_vector_fold(values, 40, 5, width);
    // In order: an empty cell, one of the same source, one of another source, one already mixed,
    // and one whose single observation was 0. The last has a sum of 0 but is not empty, so
    // emptiness must be read from the count.
    const cell_stat kinds[] = {empty_cell(missing_code(122)),
                               {300, 3, 90, 100, 40, 0},
                               {300, 3, 90, 100, 10, 0},
                               {300, 3, 90, 100, 5, 0},
                               {0, 1, 0, 0, 40, 0}};
    for (const cell_stat& kind : kinds) {
      std::vector<cell_stat> cells(256, kind);
      std::vector<unsigned char> bytes(256);
      // Cell b receives raw byte b, so each of the 256 bytes meets each kind of cell. 256 is a
      // multiple of both steps and leaves no tail.
      for (int b = 0; b < 256; ++b) bytes[static_cast<size_t>(b)] = static_cast<unsigned char>(b);
      std::vector<cell_stat> want = cells;
      int32_t want_accepted = 0;
      for (int b = 0; b < 256; ++b)
        fold_one(want[static_cast<size_t>(b)], values[static_cast<size_t>(b)], 40, 5, want_accepted);
      int32_t got_accepted = 0;
      EXPECT_EQ(fold_vector(fold, bytes.data(), cells.data(), 256, got_accepted), 256);
      EXPECT_TRUE(same_cells(cells, want)) << "cell with count " << kind.num << ", source " << int{kind.src};
      EXPECT_EQ(got_accepted, want_accepted);
    }
  }
}

TEST(FoldVector, DeclinesCellsNearTheLimitAndChangesNothing) {
  struct near_case {
    int16_t mea, num;
    bool declined;
  };
  // The limit allows for the largest observation, 101, whatever the byte at hand: 32666 + 101 =
  // 32767 still fits. 32667 is declined although the 100 folded here would fit. A count of 32766
  // can take one more, 32767 cannot.
  const near_case cases[] = {
      {32666, 100, false}, {32667, 100, true}, {100, 32766, false}, {100, 32767, true}, {32767, 32767, true}};
  for (const vector_width width : widths_here()) {
    const vector_fold fold = make_vector_fold(screening_table(missing_code(122)), 40, 5, width);
    for (const near_case& c : cases) {
      std::vector<cell_stat> cells(64, cell_stat{100, 1, 100, 100, 40, 0});
      // Cell 37 lies several vectors in at either width. One cell near the limit must stop the
      // whole call, including the vectors before it.
      cells[37] = cell_stat{c.mea, c.num, 100, 100, 40, 0};
      const std::vector<unsigned char> bytes(64, 100);
      const std::vector<cell_stat> before = cells;
      int32_t accepted = 0;
      const int done = fold_vector(fold, bytes.data(), cells.data(), 64, accepted);
      if (c.declined) {
        // With nothing written and nothing counted, the same bytes can be folded again cell by
        // cell without any being taken twice.
        EXPECT_EQ(done, 0) << "sum " << c.mea << ", count " << c.num;
        EXPECT_EQ(accepted, 0);
        EXPECT_TRUE(same_cells(cells, before));
      } else {
        EXPECT_EQ(done, 64) << "sum " << c.mea << ", count " << c.num;
        EXPECT_EQ(accepted, 64);
      }
    }
  }
}

TEST(FoldVector, DeclinesAScreeningOffThePlainRule) {
  screening_lookup values = screening_table(missing_code(122));
  values[120] = 60;  // a raw byte that is no observation by the rule
  EXPECT_EQ(make_vector_fold(values, 40, 5, vector_width::avx2).width, vector_width::none);
  values = screening_table(missing_code(122));
  // Two missing values are too many, whereas a single nodata inside the range, such as 50 in the
  // first test, must still get the full width.
  values[50] = kNoObservation;
  values[60] = kNoObservation;  // two values lost
  EXPECT_EQ(make_vector_fold(values, 40, 5, vector_width::avx2).width, vector_width::none);
  const vector_fold none = make_vector_fold(screening_table(missing_code(122)), 40, 5, vector_width::none);
  std::vector<cell_stat> cells(16, empty_cell(missing_code(122)));
  const std::vector<unsigned char> bytes(16, 50);
  int32_t accepted = 0;
  // A fold of width none may be called like any other: it reports 0 cells done and leaves the rest
  // to the caller.
  EXPECT_EQ(fold_vector(none, bytes.data(), cells.data(), 16, accepted), 0);
  EXPECT_EQ(accepted, 0);
}

}  // namespace
}  // namespace icecomp
