#include "output/cpt_format.h"

#include <array>
#include <cmath>
#include <cstring>

#include "output/output_kind.h"

namespace icecomp::cpt {

namespace {

// Every 16-bit value's field, built at compile time: the writers format
// 259200 values a month, so each is one table copy. Entries are 8 bytes
// apart (the field and 3 blanks) so that a field moves as one 8-byte word.
constexpr int kFirstValue = -32768;
constexpr int kValueCount = 65536;
constexpr size_t kEntry = 8;

constexpr std::array<char, kValueCount * kEntry> make_value_fields() {
  std::array<char, kValueCount * kEntry> table{};
  for (int k = 0; k < kValueCount; ++k) {
    const int v = kFirstValue + k;
    char* field = table.data() + size_t(k) * kEntry;
    for (size_t c = 0; c < kEntry; ++c) field[c] = ' ';
    if (v >= 10000 || v <= -1000) {
      for (int c = 0; c < kValueWidth; ++c) field[c] = '*';
      continue;
    }
    int pos = kValueWidth - 1;
    field[pos--] = '.';
    int magnitude = v < 0 ? -v : v;
    do {
      field[pos--] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (v < 0) field[pos] = '-';
  }
  return table;
}

constexpr auto kValueFields = make_value_fields();

constexpr std::string_view field_of(int v) {
  return std::string_view(kValueFields.data() + size_t(v - kFirstValue) * kEntry, kValueWidth);
}
static_assert(field_of(0) == "   0." && field_of(-1) == "  -1." && field_of(-128) == "-128.");
static_assert(field_of(9999) == "9999." && field_of(10000) == "*****" && field_of(-1000) == "*****");

template <class Get>
char* put_fields(char* out, const cell_stat* cells, int n, Get get) {
  const char* table = kValueFields.data();
  // Whole 8-byte entries: the 3 blanks past each field are overwritten by
  // the next one. The last field is copied alone, so nothing past the end
  // of the row is touched.
  for (int i = 0; i + 1 < n; ++i) {
    std::memcpy(out, table + size_t(int{get(cells[i])} - kFirstValue) * kEntry, kEntry);
    out += kValueWidth;
  }
  if (n > 0) {
    std::memcpy(out, table + size_t(int{get(cells[n - 1])} - kFirstValue) * kEntry, kValueWidth);
    out += kValueWidth;
  }
  return out;
}

}  // namespace

char* put_values(char* out, const cell_stat* cells, int n, int kind) {
  switch (kind) {
    case kind_mea:
      return put_fields(out, cells, n, [](const cell_stat& c) { return c.mea; });
    case kind_num:
      return put_fields(out, cells, n, [](const cell_stat& c) { return c.num; });
    case kind_max:
      return put_fields(out, cells, n, [](const cell_stat& c) { return c.max; });
    case kind_min:
      return put_fields(out, cells, n, [](const cell_stat& c) { return c.min; });
    default:
      return put_fields(out, cells, n, [](const cell_stat& c) { return c.src; });
  }
}

void append_label(std::string& out, float label) {
  // The labels are multiples of 0.25, so label * 100 is a whole number,
  // exact in double precision: the two decimals need no rounding rule.
  const long long hundredths = std::llround(static_cast<double>(label) * 100.0);
  const bool negative = hundredths < 0;
  unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(hundredths)
                                          : static_cast<unsigned long long>(hundredths);
  char text[24];
  int pos = sizeof text;
  for (int d = 0; d < 3 || magnitude != 0; ++d) {  // two decimals and at least one integer digit
    if (d == 2) text[--pos] = '.';
    text[--pos] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  if (negative) text[--pos] = '-';
  const int length = int(sizeof text) - pos;
  if (length > kLabelWidth) {
    out.append(kLabelWidth, '*');
    return;
  }
  out.append(size_t(kLabelWidth - length), ' ');
  out.append(text + pos, size_t(length));
}

int missing_value(missing_code nodata, int kind) {
  if (kind == kind_num) return kCountFileMissing;
  if (kind == kind_mea) return nodata.empty_mean();
  return nodata.low_byte();
}

}  // namespace icecomp::cpt
