/*
 * Parses the fixed-width date of a record and words the errors about it. read_record_date ends the
 * run on a field that does not parse, while the month range is a separate check, so that a caller
 * can read a date first and apply the range later.
 */
#include "ingest/record_date.h"

#include "base/byte_grid_format.h"
#include "base/fatal_error.h"

namespace icecomp {

namespace {

// One fixed-width integer field. Leading blanks, then an optional sign, then
// digits with blanks anywhere among them.
bool parse_field(const char* p, int width, int32_t& value) {
  // Blanks add no digit: "1 " gives 1, not 10, and " 7" gives 7. A sign after the first digit
  // fails.
  int k = 0;
  while (k < width && p[k] == ' ') ++k;
  bool negative = false;
  if (k < width && (p[k] == '-' || p[k] == '+')) {
    negative = p[k] == '-';
    ++k;
  }
  int32_t v = 0;
  for (; k < width; ++k) {
    const char c = p[k];
    if (c == ' ') continue;
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');  // at most 4 digits: no overflow
  }
  value = negative ? -v : v;
  return true;
}

}  // namespace

bool parse_record_date(const char* text, record_date& date) {
  // The chain stops at the first bad field, so after false the fields before it may already be
  // overwritten.
  return parse_field(text + kDateDayAt, 2, date.day) && parse_field(text + kDateMonthAt, 2, date.month) &&
         parse_field(text + kDateYearAt, kDateBytes - kDateYearAt, date.year);
}

std::string record_where(std::string_view file, int64_t record, const char* text) {
  std::string where(file);
  where += ": record ";
  where += std::to_string(record);
  where += " (date '";
  for (int k = 0; k < kDateBytes; ++k) {
    // As unsigned, bytes from 0x80 up compare as 128..255 and become '?', whether or not plain
    // char is signed.
    const unsigned char c = static_cast<unsigned char>(text[k]);
    where.push_back(c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?');
  }
  where += "')";
  return where;
}

record_date read_record_date(std::string_view file, int64_t record, const char* text) {
  record_date date;
  if (!parse_record_date(text, date)) fail(record_where(file, record, text), "Bad value during integer read");
  return date;
}

void check_record_month(std::string_view file, int64_t record, const char* text, int32_t month) {
  if (month < 1 || month > kMonths) {
    fail(record_where(file, record, text), "Month " + std::to_string(month) + " lies outside 1..12");
  }
}

}  // namespace icecomp
