/*
 * Writes and parses a record's fixed-width date line, both from the same position constants.
 */
#include "base/byte_grid_format.h"

#include "base/fixed_format.h"

namespace icecomp {

std::string record_date_text(int32_t yy, int32_t mm, int32_t dd) {
  std::string date;
  // The width is the distance to the next field less the dot: 3 - 0 - 1 = 2 digits.
  append_zero_padded(date, dd, kDateMonthAt - kDateDayAt - 1);
  date.push_back('.');
  append_zero_padded(date, mm, kDateYearAt - kDateMonthAt - 1);
  date.push_back('.');
  append_zero_padded(date, yy, kDateBytes - kDateYearAt);
  return date;
}

std::string record_date_text(int32_t yy, int32_t mm) { return record_date_text(yy, mm, kRecordDay); }

std::optional<period_month> month_of_record_date(const char* text) {
  // Takes decimal digits alone, so a blank or a sign rejects the date.
  const auto digits = [&](int from, int count, int& out) {
    out = 0;
    for (int k = from; k < from + count; ++k) {
      if (text[k] < '0' || text[k] > '9') return false;
      out = out * 10 + (text[k] - '0');
    }
    return true;
  };
  int day = 0, month = 0, year = 0;
  // Evaluated left to right, stopping at the first mismatch.
  if (!digits(kDateDayAt, 2, day) || text[kDateMonthAt - 1] != '.' || !digits(kDateMonthAt, 2, month) ||
      text[kDateYearAt - 1] != '.' || !digits(kDateYearAt, kDateBytes - kDateYearAt, year))
    return std::nullopt;
  if (month < 1 || month > kMonths) return std::nullopt;
  return period_month{year, month};
}

}  // namespace icecomp
