// The byte-grid file: the layout of its dated records, shared by the
// regional grid files (written by the importer, read by ingest/), the
// blended archive (same record layout), the composite writer and the map's
// reader. Also the five composites, their names and file suffixes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "base/grid.h"
#include "base/month_period.h"

namespace icecomp {

// A record is a date line, then its rows, each line followed by a 2-byte
// field: CR LF as written (readers do not look at it).
inline constexpr int kLineEndBytes = 2;
inline constexpr char kRecordLineEnd[] = "\r\n";
static_assert(sizeof kRecordLineEnd == kLineEndBytes + 1);
// The date line: kDateBytes characters "DD.MM.YYYY", the day at character
// kDateDayAt, the month at kDateMonthAt, the year at kDateYearAt (0-based).
inline constexpr int kDateBytes = 10;
inline constexpr int kDateDayAt = 0;
inline constexpr int kDateMonthAt = 3;
inline constexpr int kDateYearAt = 6;
inline constexpr int kHeadBytes = kDateBytes + kLineEndBytes;

// One row of `ncol` cells, and one record of `nrow` such rows: a regional
// grid file's records hold the rows of its window.
inline constexpr int64_t window_row_bytes(int64_t ncol) { return ncol + kLineEndBytes; }
inline constexpr int64_t window_record_bytes(int64_t ncol, int64_t nrow) {
  return kHeadBytes + window_row_bytes(ncol) * nrow;
}

// One row of a whole-grid file (the composites, the blended archive).
inline constexpr int kRowBytes = static_cast<int>(window_row_bytes(kCols));
// One month record of a byte-grid composite: the head and 180 rows.
inline constexpr int64_t kGridRecordBytes = kHeadBytes + int64_t{kRows} * kRowBytes;  // 259572

// A composite's month record is dated on this day: "15.MM.YYYY".
inline constexpr int kRecordDay = 15;

// The kDateBytes characters that date a record: day dd of month mm of yy
// (years 0..9999), and a composite's record of month mm of yy.
std::string record_date_text(int32_t yy, int32_t mm, int32_t dd);
std::string record_date_text(int32_t yy, int32_t mm);
// The month of a composite record's date "15.MM.YYYY" (kDateBytes
// characters), or none when it is not one.
std::optional<period_month> month_of_record_date(const char* text);

// The five composites: which component of cell_stat a file holds.
enum output_kind : int { kind_mea = 0, kind_num = 1, kind_max = 2, kind_min = 3, kind_src = 4 };

// In the order the files are written, with their names and name endings.
struct composite_file {
  output_kind kind;
  const char* name;         // the kind's short name, as in the suffixes
  const char* grid_suffix;  // byte-grid file
  const char* cpt_suffix;   // CPT text file
};
inline constexpr std::array<composite_file, 5> kCompositeFiles = {{
    {kind_mea, "mea", "_mea.dat", "_mea.tsv"},
    {kind_num, "num", "_num.dat", "_num.tsv"},
    {kind_max, "max", "_max.dat", "_max.tsv"},
    {kind_min, "min", "_min.dat", "_min.tsv"},
    {kind_src, "src", "_src.dat", "_src.tsv"},
}};

}  // namespace icecomp
