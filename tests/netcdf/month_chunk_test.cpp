// The cut of a month's chunks: the vector cut gives the plain cut's bytes
// and codes for every field value and every min_obs.
#include "netcdf/month_chunk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "base/grid.h"
#include "base/netcdf_layout.h"
#include "netcdf/chunk_layout.h"

namespace icecomp {
namespace {

const int kMinObs[] = {1,     2,       3, 255, 256,    257,    32766,  32767,  32768,
                       32769, INT_MAX, 0, -1,  -32767, -32768, -32769, INT_MIN};

// Chunks of the right size filled with `fill`, so that a byte either cut
// leaves alone shows.
month_chunks prefilled(uint8_t fill) {
  month_chunks out;
  for (int k = 0; k < kCellVariables; ++k) out.raw[size_t(k)].assign(chunk_bytes(cell_variable(k)), fill);
  out.codes.fill(true);
  return out;
}

// Every special case of every field: concentrations at and around 100 and
// 101 in the mean (also through round_up), the minimum and the maximum,
// means beyond int16 once round_up is added, counts around 255, 256 and
// the int16 limits, negative fields, the source fill and extremes.
std::vector<cell_stat> adversarial_cells() {
  const int16_t means[] = {0,     1,     99,    100, 101, 102,  122,  255,   256,
                           32767, 32766, 32700, -1,  -9,  -100, -128, -32768};
  const int8_t round_ups[] = {0, 1, -1, 2, 127, -128};
  const int16_t counts[] = {0, 1, 2, 255, 256, 32767, -32768, -1, 3, 32766, 257};
  const int8_t narrow[] = {0, 1, 100, 101, 110, 127, -1, -128, 122, 50};
  const int8_t sources[] = {-128, 127, 0, 1, 40, -1, 122, -56};
  std::vector<cell_stat> cells;
  for (int16_t mea : means) {
    for (int8_t round_up : round_ups) {
      for (int16_t num : counts) {
        const size_t k = cells.size();
        cells.push_back(
            cell_stat{mea, num, narrow[k % 10], narrow[(k / 10) % 10], sources[(k / 7) % 8], round_up});
      }
    }
  }
  return cells;
}

// A whole month of `table` repeated from cell `shift` of it; the table's
// length is no multiple of 16, so each repetition puts its cells in other
// lanes.
std::vector<cell_stat> month_of(const std::vector<cell_stat>& table, size_t shift = 0) {
  std::vector<cell_stat> slice(kCells);
  for (size_t k = 0; k < slice.size(); ++k) slice[k] = table[(k + shift) % table.size()];
  return slice;
}

std::string where(int min_obs, bool shuffled) {
  return "min_obs " + std::to_string(min_obs) + (shuffled ? ", shuffled" : ", interleaved");
}

void expect_same_cut(const std::vector<cell_stat>& slice, int min_obs, bool shuffled) {
  month_chunks vector_cut = prefilled(0xAA), plain_cut = prefilled(0x55);
  cut_month(slice.data(), min_obs, shuffled, vector_cut);
  cut_month_plain(slice.data(), min_obs, shuffled, plain_cut);
  for (int v = 0; v < kCellVariables; ++v) {
    const auto& a = vector_cut.raw[size_t(v)];
    const auto& b = plain_cut.raw[size_t(v)];
    ASSERT_EQ(a.size(), b.size());
    size_t first = 0;
    while (first < a.size() && a[first] == b[first]) ++first;
    EXPECT_EQ(first, a.size()) << cell_variable_name(cell_variable(v)) << " first differs at byte " << first
                               << ", " << where(min_obs, shuffled);
  }
  EXPECT_EQ(vector_cut.codes, plain_cut.codes) << where(min_obs, shuffled);
}

TEST(CutMonth, VectorCutMatchesThePlainOneOnEverySpecialCase) {
  const std::vector<cell_stat> table = adversarial_cells();
  ASSERT_NE(table.size() % 16, 0u);
  for (size_t shift : {size_t(0), size_t(5)}) {
    const std::vector<cell_stat> slice = month_of(table, shift);
    for (int min_obs : kMinObs) {
      for (bool shuffled : {true, false}) expect_same_cut(slice, min_obs, shuffled);
    }
  }
}

TEST(CutMonth, VectorCutMatchesThePlainOneOnARandomMonth) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<cell_stat> slice(kCells);
  // Every byte of every field at random.
  for (cell_stat& c : slice) {
    c = cell_stat{int16_t(byte(random) | byte(random) << 8),
                  int16_t(byte(random) | byte(random) << 8),
                  int8_t(byte(random)),
                  int8_t(byte(random)),
                  int8_t(byte(random)),
                  int8_t(byte(random))};
  }
  for (int min_obs : kMinObs) {
    for (bool shuffled : {true, false}) expect_same_cut(slice, min_obs, shuffled);
  }
  // Realistic fields: small counts, means 0..101 with round_up 0 or 1 below
  // 100, a few services in runs, empty cells with the missing code.
  std::uniform_int_distribution<int> value(0, 101), count(0, 12), service(0, 5);
  const int8_t services[] = {0, 5, 15, 40, 90, -56};
  int8_t src = 40;
  for (int k = 0; k < kCells; ++k) {
    if (k % 500 == 0) src = services[service(random)];
    const int n = count(random) - 2;
    const int v = value(random);
    slice[size_t(k)] = n <= 0 ? cell_stat{122, 0, 110, 0, 122, 0}
                              : cell_stat{int16_t(v), int16_t(n), int8_t(v / 2),
                                          int8_t(v),  src,        int8_t(v < 100 ? byte(random) % 2 : 0)};
  }
  for (int min_obs : {1, 2, 5, 11}) {
    for (bool shuffled : {true, false}) expect_same_cut(slice, min_obs, shuffled);
  }
}

// The codes scan skips runs of one code: a code held by one cell only is
// found wherever that cell is, also next to a step's edge, and the fill is
// never a code.
TEST(CutMonth, CodesOfOneCellAnywhereAreFound) {
  const cell_stat sea{122, 0, 110, 0, 122, 0};
  const cell_stat ice{50, 3, 40, 60, 40, 0};
  for (const cell_stat& background : {sea, ice}) {
    for (int k : {0, 1, 15, 16, 31, 32, 33, 63, 64, 1000, kCells - 33, kCells - 32, kCells - 2, kCells - 1}) {
      std::vector<cell_stat> slice(kCells, background);
      slice[size_t(k)] = cell_stat{30, 2, 20, 40, 90, 1};
      expect_same_cut(slice, 1, true);
      month_chunks cut;
      cut_month(slice.data(), 1, true, cut);
      EXPECT_TRUE(cut.codes[90 + 128]) << k;
      EXPECT_EQ(cut.codes[40 + 128], background.num != 0) << k;
      // A counted code -128 (archive byte 128) is a code, apart from the
      // fill, in either layout.
      slice[size_t(k)].src = -128;
      for (bool shuffled : {true, false}) {
        expect_same_cut(slice, 1, shuffled);
        cut_month(slice.data(), 1, shuffled, cut);
        EXPECT_TRUE(cut.codes[0]) << k;
        EXPECT_FALSE(cut.codes[90 + 128]) << k;
      }
    }
  }
  // Every code, one cell each, in a row of 256 repeated, and again with
  // every cell blanked.
  std::vector<cell_stat> slice(kCells);
  for (int k = 0; k < kCells; ++k) slice[size_t(k)] = cell_stat{50, 1, 50, 50, int8_t(k % 256), 0};
  expect_same_cut(slice, 1, true);
  expect_same_cut(slice, 2, true);
  for (bool shuffled : {true, false}) {
    month_chunks cut;
    cut_month(slice.data(), 1, shuffled, cut);
    EXPECT_EQ(std::count(cut.codes.begin(), cut.codes.end(), true), 256) << "all 256 codes are distinct";
    cut_month(slice.data(), 2, shuffled, cut);
    EXPECT_EQ(std::count(cut.codes.begin(), cut.codes.end(), true), 0) << "the fill is no code";
  }
}

// Cells [0, n) for n that leaves a scalar tail, against the plain cut of
// the whole month: the same bytes there, no byte beyond them touched.
TEST(CutMonth, CellsWithATailMatchThePlainCut) {
  const std::vector<cell_stat> slice = month_of(adversarial_cells(), 3);
  for (int n : {1, 7, 15, 16, 17, 31, 33, 1122, 1440 + 9}) {
    for (int min_obs : {1, 2, 256, 32768, INT_MAX, INT_MIN}) {
      for (bool shuffled : {true, false}) {
        month_chunks plain_cut;
        cut_month_plain(slice.data(), min_obs, shuffled, plain_cut);
        month_chunks cut = prefilled(0xAA);
        cut_month_cells(slice.data(), n, min_obs, shuffled, cut);
        for (int v = 0; v < kCellVariables; ++v) {
          const auto& got = cut.raw[size_t(v)];
          const auto& want = plain_cut.raw[size_t(v)];
          const bool words = element_bytes(cell_variable(v)) == 2;
          for (size_t i = 0; i < got.size(); ++i) {
            // The bytes cells [0, n) own: planar nobs and source have two rows.
            const size_t cell = words && shuffled ? i % kCells : words ? i / 2 : i;
            const bool cut_here = cell < size_t(n);
            if (got[i] != (cut_here ? want[i] : 0xAA)) {
              ADD_FAILURE() << cell_variable_name(cell_variable(v)) << " byte " << i << ", n " << n << ", "
                            << where(min_obs, shuffled);
              break;
            }
          }
        }
        EXPECT_TRUE(cut.codes[0]) << "the codes are left alone";
      }
    }
  }
}

// The plain cut itself on a few cells: what both must give.
TEST(CutMonth, PlainCutOfSpecialCells) {
  std::vector<cell_stat> slice(kCells, cell_stat{-9, 0, -9, -9, -9, 0});
  slice[0] = cell_stat{100, 2, 101, 100, 40, 1};  // mean 101: special
  slice[1] = cell_stat{99, 300, 0, 101, 127, 1};  // mean 100
  slice[2] = cell_stat{-32768, 5, -1, 1, 0, -1};  // mean -32769: low byte 0xFF, not special
  slice[3] = cell_stat{50, 1, 10, 60, 15, 0};     // one observation: blank with min_obs 2
  month_chunks cut;
  cut_month_plain(slice.data(), 2, false, cut);
  const auto row = [&](cell_variable v) { return cut.raw[size_t(v)].data(); };
  EXPECT_EQ(row(cell_variable::ice_conc)[0], 255);
  EXPECT_EQ(row(cell_variable::ice_conc_min)[0], 255);
  EXPECT_EQ(row(cell_variable::ice_conc_max)[0], 100);
  EXPECT_EQ(row(cell_variable::status)[0], kStatusMeanSpecial | kStatusMinimumSpecial);
  EXPECT_EQ(row(cell_variable::ice_conc)[1], 100);
  EXPECT_EQ(row(cell_variable::status)[1], kStatusMaximumSpecial);
  EXPECT_EQ(row(cell_variable::nobs)[2], 300 & 0xFF);
  EXPECT_EQ(row(cell_variable::nobs)[3], 300 >> 8);
  EXPECT_EQ(row(cell_variable::ice_conc)[2], 0xFF);
  EXPECT_EQ(row(cell_variable::status)[2], 0);
  EXPECT_EQ(row(cell_variable::ice_conc_min)[2], 0xFF);
  // source in 16-bit little-endian words: 40, 127, 0, then the fill 0x8000.
  const uint8_t* source = row(cell_variable::source);
  EXPECT_EQ(std::vector<uint8_t>(source, source + 8), (std::vector<uint8_t>{40, 0, 127, 0, 0, 0, 0, 0x80}));
  EXPECT_EQ(row(cell_variable::ice_conc)[3], 255);
  EXPECT_EQ(row(cell_variable::status)[3], kStatusFill);
  EXPECT_EQ(row(cell_variable::nobs)[6], 1);
  EXPECT_TRUE(cut.codes[40 + 128]);
  EXPECT_TRUE(cut.codes[127 + 128]);
  EXPECT_TRUE(cut.codes[0 + 128]);
  EXPECT_FALSE(cut.codes[15 + 128]);
  EXPECT_FALSE(cut.codes[-9 + 128]);
  EXPECT_FALSE(cut.codes[0]);
}

}  // namespace
}  // namespace icecomp
