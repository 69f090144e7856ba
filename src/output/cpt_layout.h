// The texts of a CPT file that do not depend on the cell values: the header
// template, the longitude line and the latitude labels. Built once per file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/missing_code.h"

namespace icecomp::cpt {

class layout {
 public:
  // Header for a file of `kind` under this `nodata`; the date characters
  // read "****-**-15" until `set_date`. The labels are computed here.
  layout(missing_code nodata, int kind);

  // The output kind whose component the file holds.
  int kind() const { return kind_; }

  // Writes yy-mm-15 into the header (a year outside 0..9999 as "****").
  void set_date(int32_t yy, int32_t mm);

  // The month's header line, without line end.
  std::string_view header() const { return header_; }
  // Five blanks and the 1440 longitude labels, without line end.
  std::string_view longitude_line() const { return longitude_line_; }
  // The 7-character label of data row j (1..180).
  std::string_view row_label(int j) const;
  // Bytes of one month block, line ends included.
  size_t block_size() const;

 private:
  int kind_;
  std::string header_;
  std::string longitude_line_;
  std::string row_labels_;
};

}  // namespace icecomp::cpt
