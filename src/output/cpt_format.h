// Fields and fixed texts of the CPT (version 10) text composites.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/cell_stat.h"
#include "base/grid.h"
#include "base/missing_code.h"

namespace icecomp::cpt {

// The two lines that open every file.
inline constexpr std::string_view kNamespaceLine = "xmlns:cpt=http://iri.columbia.edu/CPT/v10/";
inline constexpr std::string_view kFieldsLine = "cpt:nfields=1";

inline constexpr int kLabelWidth = 7;  // a longitude or latitude label, two decimals
inline constexpr int kValueWidth = 5;  // a whole value and its decimal point
inline constexpr size_t kLongitudeLineLength = 5 + size_t{kCols} * kLabelWidth;  // 10085
inline constexpr size_t kRowLength = kLabelWidth + size_t{kCols} * kValueWidth;  // 7207

// Writes the 5-character value fields of the component of `kind` (0..4) of
// `cells[0..n)` to `out` and returns the end. The component is read as a
// signed integer: its digits, "-" before a negative one, then ".", right-
// aligned with leading blanks; "*****" from 10000 up and from -1000 down.
char* put_values(char* out, const cell_stat* cells, int n, int kind);

// Appends `label` with two decimals in a 7-character field ("   0.00",
// " 359.75"); asterisks when it does not fit.
void append_label(std::string& out, float label);

// The missing value that the header of a file of `kind` declares: the value
// an empty cell holds after the finalisation, `nodata` itself in the mean
// file, its low 8 bits read as signed in the 8-bit max, min and source
// files. The count file's empty cells hold the count 0, which stays a value:
// it declares -999, which no count takes (declaring `nodata` would make a
// real count of that value read as missing).
inline constexpr int kCountFileMissing = -999;
int missing_value(missing_code nodata, int kind);

}  // namespace icecomp::cpt
