// The regional record reader with arbitrary control entries and file bytes.
// The first kHeader bytes of the input give the control entry (valid or
// not), nodata and a few switches; the rest is the regional grid file. The
// store holds the year 1950 alone.
//
// Besides crashes and sanitizer reports, every run that ends normally must
// keep the store's books: a cell changes only through observations of a
// record taken in its month (at most one per record), sums and extremes
// stay within what those observations allow, the source rule holds, every
// accepted observation is counted once under the entry's code, and cells
// outside a valid window never change.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "base/byte_grid_format.h"
#include "base/source_table.h"
#include "files/files.h"
#include "files/run_log.h"
#include "fuzz_support.h"
#include "ingest/read_grd.h"
#include "ingest/record_date.h"
#include "one_year_store.h"

namespace icecomp::fuzz {
namespace {

constexpr size_t kHeader = 12;

// Records of more than this are not worth their allocation: none of them
// fits an input anyway.
constexpr int64_t kMaxRecordBytes = int64_t{4} << 20;

int16_t le16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

// A field from two input bytes, or, when the matching flag is set, a value
// at or beyond the edges of the 32-bit range and of the grid.
int32_t field(const uint8_t* p, bool extreme) {
  static constexpr int32_t kEdges[8] = {std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max(),
                                        -1441,
                                        -1,
                                        1439,
                                        1440,
                                        2880,
                                        181};
  return extreme ? kEdges[p[0] % 8] : le16(p);
}

// Cells near the grid's corners start close to the 16-bit limits, so that
// small inputs reach the count and sum guard: {mea, num, min, max, src}.
void seed_near_limits(cell_stat* slice) {
  static constexpr cell_stat kStates[8] = {
      {32724, 324, 101, 101, 40, 0}, {32767, 32767, 1, 1, 50, 0}, {0, 32767, 0, 0, 40, 0},
      {32700, 400, 50, 101, 5, 0},   {101, 1, 101, 101, 40, 0},   {32667, 1000, 0, 101, 60, 0},
      {32666, 32666, 1, 1, 40, 0},   {100, 1, 100, 100, 30, 0},
  };
  int k = 0;
  for (int j : {1, 2, 179, 180}) {
    for (int i : {1, 2, 1439, 1440}) slice[(j - 1) * kCols + (i - 1)] = kStates[k++ % 8];
  }
}

struct grd_case {
  ctl_entry entry;
  int16_t nodata = 122;
  bool log_on = false;
  std::string_view file;
  size_t record_bytes = 0;
};

// Bytes of the input: 0 flags (1, 2, 4: col0, row0, ncol from the edge
// values; 8: blanks after the name; 16: run log on), 1-2 col0, 3-4 row0,
// 5-6 ncol (little-endian), 7 nrow, 8 src_code, 9 and 10 yy_first and
// yy_last as offsets from the store's year, 11 nodata; then the file.
grd_case decode(const uint8_t* data, size_t size, const std::string& path) {
  grd_case c;
  const uint8_t flags = data[0];
  ctl_entry& e = c.entry;
  e.col0 = field(data + 1, flags & 1);
  e.row0 = field(data + 3, flags & 2);
  e.ncol = field(data + 5, flags & 4);
  e.nrow = static_cast<int8_t>(data[7]);
  const int64_t row_bytes = int64_t{e.ncol} + 2;
  if (row_bytes > 0 && e.nrow > 0 && row_bytes * e.nrow > kMaxRecordBytes) e.nrow = 0;
  e.src_code = static_cast<int8_t>(data[8]);
  e.yy_first = kStoreYear + static_cast<int8_t>(data[9]);
  e.yy_last = kStoreYear + static_cast<int8_t>(data[10]);
  e.fname = path;
  if (flags & 8) e.fname += "   ";  // trailing blanks are not part of the name
  c.nodata = pick_nodata(data[11]);
  c.log_on = flags & 16;
  c.file = std::string_view(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
  const int64_t grid = row_bytes > 0 && e.nrow > 0 ? row_bytes * e.nrow : 0;
  c.record_bytes = static_cast<size_t>(kHeadBytes + grid);
  return c;
}

// What the file's complete records will do, read from their dates.
struct record_plan {
  uint16_t months = 0;     // months of records of the store's year
  int32_t taken[12] = {};  // records taken, by month
  int32_t taken_total = 0;
};

record_plan plan(const grd_case& c) {
  record_plan p;
  for (size_t at = 0; at + c.record_bytes <= c.file.size(); at += c.record_bytes) {
    record_date d;
    if (!parse_record_date(c.file.data() + at, d)) break;  // the run ends here
    if (d.year != kStoreYear) continue;
    if (d.month >= 1 && d.month <= 12) p.months |= static_cast<uint16_t>(1u << (d.month - 1));
    if (d.year < c.entry.yy_first || d.year > c.entry.yy_last) continue;
    if (d.month >= 1 && d.month <= 12) ++p.taken[d.month - 1];
    ++p.taken_total;
  }
  return p;
}

bool window_is_valid(const ctl_entry& e) {
  return e.col0 >= 0 && e.col0 <= 1439 && e.ncol >= 1 && e.ncol <= 1440 && e.row0 >= 0 && e.nrow >= 1;
}

// Column i and row j (1-based) lie in a valid window.
bool in_window(const ctl_entry& e, int i, int j) {
  const int64_t dc = ((int64_t{i} - 1 - e.col0) % kCols + kCols) % kCols;
  return dc < e.ncol && j > e.row0 && int64_t{j} <= int64_t{e.row0} + e.nrow;
}

// What is wrong with a cell that started as `o`, ended as `n` and lay under
// `records` records taken in its month; nullptr when nothing is.
ICECOMP_FUZZ_CHECK const char* cell_fault(const cell_stat& o, const cell_stat& n, int32_t records,
                                          int8_t code) {
  const int added = n.num - o.num;
  if (added < 0 || added > records) return "a count that grew by more than the records taken";
  if (added == 0) return same_cell(o, n) ? nullptr : "a cell changed without an observation";
  const int sum_added = n.mea - o.mea;
  if (sum_added < 0 || sum_added > 101 * added) return "a sum that grew by more than its observations allow";
  if (n.min < 0 || n.min > n.max || n.max > 101) return "extremes outside 0..101";
  if (o.num != 0 && (n.min > o.min || n.max < o.max)) return "extremes that shrank";
  if (int64_t{n.min} * n.num > n.mea || n.mea > int64_t{n.max} * n.num) return "a sum outside its extremes";
  const int8_t expected_src = (o.num == 0 || o.src == code) ? code : kMixedSourceCode;
  if (n.src != expected_src) return "a source against the source rule";
  if (n.round_up != 0) return "the rounding byte changed before the finalisation";
  return nullptr;
}

ICECOMP_FUZZ_CHECK void check_books(one_year_store& store, const source_counts& counts, const console& con,
                                    const grd_case& c, const record_plan& p) {
  const ctl_entry& e = c.entry;
  const bool valid = window_is_valid(e);
  int64_t added = 0;
  for (int mm = 1; mm <= kMonths; ++mm) {
    if ((p.months & (1u << (mm - 1))) == 0) continue;
    const cell_stat* old_slice = store.before(mm);
    const cell_stat* new_slice = store.store().slice(mm, kStoreYear);
    for (int j = 1; j <= kRows; ++j) {
      for (int i = 1; i <= kCols; ++i) {
        const size_t k = static_cast<size_t>((j - 1) * kCols + (i - 1));
        const int32_t records = valid && !in_window(e, i, j) ? 0 : p.taken[mm - 1];
        if (const char* fault = cell_fault(old_slice[k], new_slice[k], records, e.src_code)) {
          finding(std::string(fault) + " in month " + std::to_string(mm) + " at column " + std::to_string(i) +
                  ", row " + std::to_string(j));
        }
        added += new_slice[k].num - old_slice[k].num;
      }
    }
  }
  // Every accepted observation is counted once, under the entry's code and
  // the record's year; a code the table has no place for is not counted.
  const int64_t counted = total_count(counts);
  const bool countable = e.src_code >= 0;
  require(counted == (countable ? added : 0),
          "counted " + std::to_string(counted) + " of " + std::to_string(added) + " observations");
  if (countable) require(counts.at(e.src_code, kStoreYear) == added, "counted under another code");
  // An empty line, then one progress line and its backspaces per record taken.
  const size_t name_chars = std::string_view(e.fname).find_last_not_of(' ') + 1;
  require(con.captured().size() == 2 + size_t(p.taken_total) * 2 * (name_chars + 11),
          "console text of " + std::to_string(con.captured().size()) + " bytes");
}

bool is_record_where(const std::string& where, const std::string& name) {
  return where.starts_with(name + ": record ") && where.find(" (date '") != std::string::npos;
}

void check_error(const fatal_error& e, const grd_case& c) {
  const std::string name(std::string_view(c.entry.fname).substr(0, c.entry.fname.find_last_not_of(' ') + 1));
  require(e.status() == kExitError, "status " + std::to_string(e.status()) + ": " + e.message());
  require(is_record_where(e.where(), name), "unexpected where-line '" + e.where() + "'");
  const std::string& m = e.message();
  if (m == "Bad value during integer read") return;
  if (m.starts_with("Month ") && m.ends_with(" lies outside 1..12")) return;
  if (m == "Count or sum of a cell exceeds 32767 within one month") {
    require(e.where().find(", cell (column ") != std::string::npos, "an overflow without its cell");
    return;
  }
  finding("unexpected message '" + m + "'");
}

}  // namespace
}  // namespace icecomp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace icecomp;
  using namespace icecomp::fuzz;
  if (size < kHeader) return -1;  // not an input of this target
  static scratch_file file("grd");
  static one_year_store store(seed_near_limits);
  static source_counts counts;
  static console con(-1);
  static out_file log_file;
  if (!log_file.is_open()) log_file.open("/dev/null", "run log");

  const grd_case c = decode(data, size, file.path());
  file.write(c.file);
  const record_plan p = plan(c);
  counts = source_counts();
  reset_console(con);
  store.prepare(p.months, missing_code(c.nodata));
  int32_t taken = 0;
  try {
    taken = read_grd(c.entry, whole_years(), missing_code(c.nodata), store.store(), counts, con).taken;
  } catch (const fatal_error& e) {
    check_error(e, c);
    return 0;
  }
  require(taken == p.taken_total, "a grid count of " + std::to_string(taken) + " for " +
                                      std::to_string(p.taken_total) + " records taken");
  // The grid count line as the run writes it, when the run log is on.
  run_log log = c.log_on ? run_log(log_file) : run_log();
  log.line(grid_count_line(c.entry.fname, taken));
  check_books(store, counts, con, c, p);
  return 0;
}
