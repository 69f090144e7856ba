// The concentration screening of raw bytes, for the default nodata and for
// nodata values that collide with concentrations, special values or bytes
// that are no observation anyway.
#include "ingest/screening.h"

#include <gtest/gtest.h>

#include <vector>

namespace icecomp {
namespace {

constexpr int16_t X = kNoObservation;

// Raw bytes (signed) in the order of the `expected` columns below.
const std::vector<int> kRawBytes = {0, 1, 50, 100, 101, 105, 110, 111, 122, 127, -1, -56, -128};

struct screening_case {
  int16_t nodata;
  std::vector<int16_t> expected;  // one per kRawBytes
};

TEST(Screening, TableOfRawBytesForEachNodata) {
  const std::vector<screening_case> cases = {
      // 0   1   50  100  101  105  110  111 122 127 -1 -56 -128
      {122, {0, 1, 50, 100, 101, 101, 101, X, X, X, X, X, X}},
      {50, {0, 1, X, 100, 101, 101, 101, X, X, X, X, X, X}},    // a concentration is lost
      {0, {X, 1, 50, 100, 101, 101, 101, X, X, X, X, X, X}},    // zero ice is lost
      {101, {0, 1, 50, 100, X, X, X, X, X, X, X, X, X}},        // every special value is lost
      {105, {0, 1, 50, 100, 101, 101, 101, X, X, X, X, X, X}},  // invents nothing
      {110, {0, 1, 50, 100, 101, 101, 101, X, X, X, X, X, X}},
      {-1, {0, 1, 50, 100, 101, 101, 101, X, X, X, X, X, X}},
      {200, {0, 1, 50, 100, 101, 101, 101, X, X, X, X, X, X}},
      {-1000, {0, 1, 50, 100, 101, 101, 101, X, X, X, X, X, X}},
  };
  for (const screening_case& c : cases) {
    const screening_lookup table = screening_table(missing_code(c.nodata));
    ASSERT_EQ(c.expected.size(), kRawBytes.size());
    for (size_t k = 0; k < kRawBytes.size(); ++k) {
      EXPECT_EQ(table[static_cast<uint8_t>(kRawBytes[k])], c.expected[k])
          << "nodata " << c.nodata << ", raw byte " << kRawBytes[k];
    }
  }
}

TEST(Screening, EveryByteFollowsTheRuleForDefaultNodata) {
  const screening_lookup table = screening_table(missing_code(122));
  for (int raw = 0; raw < 256; ++raw) {
    const int b = static_cast<int8_t>(raw);
    const int16_t want = b < 0 || b > 110 ? X : (b > 100 ? 101 : static_cast<int16_t>(b));
    EXPECT_EQ(table[static_cast<size_t>(raw)], want) << "raw byte " << b;
  }
}

}  // namespace
}  // namespace icecomp
