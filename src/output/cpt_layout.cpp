/*
 * Builds the fixed texts of a CPT file once and changes only the date from month to month. The
 * constructor lays down the labels and a header with a date placeholder, which set_date overwrites
 * in place, so the header's length and block_size stay the same for every month.
 */
#include "output/cpt_layout.h"

#include <cstring>

#include "base/fixed_format.h"
#include "base/grid.h"
#include "base/grid_geometry.h"
#include "output/cpt_format.h"

namespace icecomp::cpt {

namespace {

constexpr std::string_view kHeaderStart = "cpt:field=ct_ice, cpt:T=";
constexpr std::string_view kHeaderEnd =
    ", cpt:nrow=180, cpt:ncol=1440, cpt:row=Y, cpt:col=X, cpt:units=%, cpt:missing=";
constexpr size_t kDateOffset = kHeaderStart.size();  // characters 25..34

}  // namespace

layout::layout(missing_code nodata, int kind) : kind_(kind) {
  // The labels are the cells' west and north edges (not their centres), in
  // single precision, which holds every multiple of 0.25 here exactly.
  longitude_line_.reserve(kLongitudeLineLength);
  longitude_line_.append(5, ' ');
  for (int i = 1; i <= kCols; ++i) append_label(longitude_line_, static_cast<float>(column_west_edge(i)));
  row_labels_.reserve(size_t{kRows} * kLabelWidth);
  for (int j = 1; j <= kRows; ++j) append_label(row_labels_, static_cast<float>(row_north_edge(j)));

  header_.append(kHeaderStart);
  header_.append("****-**-15");
  header_.append(kHeaderEnd);
  // A count file's header therefore ends in "-999.0".
  header_.append(std::to_string(missing_value(nodata, kind)));
  header_.append(".0");
}

void layout::set_date(int32_t yy, int32_t mm) {
  std::string date;
  append_zero_padded(date, yy, 4);
  date.push_back('-');
  append_zero_padded(date, mm, 2);
  date.append("-15");
  // The date has 4 + 1 + 2 + 3 = 10 characters, exactly the placeholder's length, so the text
  // after it stays intact.
  std::memcpy(header_.data() + kDateOffset, date.data(), date.size());
}

std::string_view layout::row_label(int j) const {
  return std::string_view(row_labels_).substr(size_t(j - 1) * kLabelWidth, kLabelWidth);
}

size_t layout::block_size() const {
  // Each + 2 is a CR LF; a data row takes 7207 + 2 = 7209 bytes.
  return header_.size() + 2 + longitude_line_.size() + 2 + size_t{kRows} * (kRowLength + 2);
}

}  // namespace icecomp::cpt
