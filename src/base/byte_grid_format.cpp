#include "base/byte_grid_format.h"

#include "base/fixed_format.h"

namespace icecomp {

std::string record_date_text(int32_t yy, int32_t mm) {
  std::string date;
  append_zero_padded(date, kRecordDay, 2);
  date.push_back('.');
  append_zero_padded(date, mm, 2);
  date.push_back('.');
  append_zero_padded(date, yy, 4);
  return date;
}

std::optional<period_month> month_of_record_date(const char* text) {
  const auto digits = [&](int from, int count, int& out) {
    out = 0;
    for (int k = from; k < from + count; ++k) {
      if (text[k] < '0' || text[k] > '9') return false;
      out = out * 10 + (text[k] - '0');
    }
    return true;
  };
  int day = 0, month = 0, year = 0;
  if (!digits(0, 2, day) || text[2] != '.' || !digits(3, 2, month) || text[5] != '.' || !digits(6, 4, year))
    return std::nullopt;
  if (month < 1 || month > kMonths) return std::nullopt;
  return period_month{year, month};
}

}  // namespace icecomp
