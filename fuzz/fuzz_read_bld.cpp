// The blended archive reader. An archive record holds 261014 bytes, far
// more than a fuzz input should, so the input describes the two files
// compactly: byte 0 holds the switches (varsk_switch, nodata), bytes 1-2 the
// length of the concentration file's part; that part and the rest, the
// source file's part, each describe one file. A part is a sequence of
// records, each 12 bytes of date and field, a length byte n and n pattern
// bytes that are repeated to fill the record's grid; bytes too few for
// another record are appended as they are, a record cut short.
//
// Besides crashes and sanitizer reports, every run that ends normally must
// keep the store's books: a cell that already holds an observation never
// changes, an empty cell stays empty or gets exactly one observation in
// 0..101, excluded sources never arrive, and every filled cell is counted
// once under its code.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/byte_grid_format.h"
#include "base/source_table.h"
#include "fuzz_support.h"
#include "ingest/read_bld.h"
#include "ingest/record_date.h"
#include "one_year_store.h"

namespace icecomp::fuzz {
namespace {

constexpr size_t kArchiveRecord = kHeadBytes + size_t{kRowBytes} * 181;
constexpr int kMaxRecords = 4;

// Some cells of every month already hold a regional observation.
bool is_regional_cell(size_t k) { return k % 997 == 0; }
void seed_regional(cell_stat* slice) {
  for (size_t k = 0; k < kCells; k += 997) slice[k] = cell_stat{50, 1, 50, 50, 40, 0};
}

// The file a part describes; `records` gets the number of complete ones.
std::string expand(std::string_view part, int& records) {
  std::string file;
  records = 0;
  size_t at = 0;
  while (records < kMaxRecords && part.size() - at >= kHeadBytes + 1) {
    const std::string_view head = part.substr(at, kHeadBytes);
    const size_t n = static_cast<uint8_t>(part[at + kHeadBytes]);
    at += kHeadBytes + 1;
    std::string_view pattern = part.substr(at, n);
    at += pattern.size();
    if (pattern.empty()) pattern = part.substr(at - kHeadBytes - 1, kHeadBytes + 1);
    file.append(head);
    // The pattern, then copies of what is there already, doubling each time.
    const size_t grid_start = file.size();
    const size_t grid_bytes = kArchiveRecord - kHeadBytes;
    file.resize(grid_start + grid_bytes);
    char* grid = file.data() + grid_start;
    size_t done = std::min(pattern.size(), grid_bytes);
    std::memcpy(grid, pattern.data(), done);
    while (done < grid_bytes) {
      const size_t n_copy = std::min(done, grid_bytes - done);
      std::memcpy(grid + done, grid, n_copy);
      done += n_copy;
    }
    ++records;
  }
  file.append(part.substr(at));
  return file;
}

struct bld_case {
  int32_t varsk_switch = 0;
  int16_t nodata = 122;
  std::string dat, src;
  int dat_records = 0, src_records = 0;
  uint16_t months = 0;  // months of concentration records of the store's year
  int32_t taken = 0;    // record pairs taken
};

bld_case decode(const uint8_t* data, size_t size) {
  bld_case c;
  c.varsk_switch = (data[0] & 1) ? 1 : ((data[0] & 2) ? 2 : 0);
  c.nodata = pick_nodata(static_cast<uint8_t>(data[0] >> 2));
  const std::string_view rest(reinterpret_cast<const char*>(data + 3), size - 3);
  const size_t split = std::min<size_t>(static_cast<size_t>(data[1] | (data[2] << 8)), rest.size());
  c.dat = expand(rest.substr(0, split), c.dat_records);
  c.src = expand(rest.substr(split), c.src_records);
  for (int r = 0; r < c.dat_records; ++r) {
    record_date d;
    if (!parse_record_date(c.dat.data() + kArchiveRecord * static_cast<size_t>(r), d)) break;
    if (d.year != kStoreYear) continue;
    if (d.month >= 1 && d.month <= 12) c.months |= static_cast<uint16_t>(1u << (d.month - 1));
    if (r < c.src_records) ++c.taken;
  }
  return c;
}

// What is wrong with a cell that the archive changed from `o` to `n`;
// nullptr when nothing is.
ICECOMP_FUZZ_CHECK const char* cell_fault(const cell_stat& o, const cell_stat& n, size_t k,
                                          const bld_case& c) {
  if (o.num != 0 || is_regional_cell(k)) return "the archive changed a cell that held an observation";
  if (n.num != 1 || n.mea != n.min || n.min != n.max || n.min < 0 || n.max > 101 || n.round_up != 0) {
    return "a filled cell that is no single observation";
  }
  // Raw 70 (100) and the bytes that translate away (110, 120) never arrive
  // as codes; 90 arrives only from raw 40 with varsk_switch 1.
  if (n.src == 100 || n.src == 110 || n.src == 120) return "an excluded source";
  if (n.src == 90 && c.varsk_switch != 1) return "a Varsk cell without -varsk 1";
  if (n.src == c.nodata) return "a cell filled under the missing-value code";
  return nullptr;
}

ICECOMP_FUZZ_CHECK void check_books(one_year_store& store, const source_counts& counts, const console& con,
                                    const bld_case& c, size_t name_chars) {
  int64_t filled_by_code[256] = {};
  for (int mm = 1; mm <= kMonths; ++mm) {
    if ((c.months & (1u << (mm - 1))) == 0) continue;
    const cell_stat* old_slice = store.before(mm);
    const cell_stat* new_slice = store.store().slice(mm, kStoreYear);
    for (size_t k = 0; k < kCells; ++k) {
      const cell_stat& o = old_slice[k];
      const cell_stat& n = new_slice[k];
      if (same_cell(o, n)) continue;
      if (const char* fault = cell_fault(o, n, k, c)) {
        finding(std::string(fault) + " in month " + std::to_string(mm) + ", cell " + std::to_string(k));
      }
      ++filled_by_code[static_cast<uint8_t>(n.src)];
    }
  }
  // Each filled cell counted once, under its code; codes the table has no
  // place for (negative ones) are not counted.
  const int64_t counted = total_count(counts);
  int64_t countable = 0;
  for (int code = 0; code <= 127; ++code) {
    countable += filled_by_code[code];
    require(counts.at(code, kStoreYear) == filled_by_code[code],
            "code " + std::to_string(code) + " counted " + std::to_string(counts.at(code, kStoreYear)) +
                " times for " + std::to_string(filled_by_code[code]) + " cells");
  }
  require(counted == countable, "counts outside the codes of the filled cells");
  require(con.captured().size() == 2 + size_t(c.taken) * 2 * (name_chars + 11),
          "console text of " + std::to_string(con.captured().size()) + " bytes");
}

void check_error(const fatal_error& e, const std::string& dat_name) {
  require(e.status() == kExitError, "status " + std::to_string(e.status()) + ": " + e.message());
  require(e.where().starts_with(dat_name + ": record "), "unexpected where-line '" + e.where() + "'");
  const std::string& m = e.message();
  require(
      m == "Bad value during integer read" || (m.starts_with("Month ") && m.ends_with(" lies outside 1..12")),
      "unexpected message '" + m + "'");
}

}  // namespace
}  // namespace icecomp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace icecomp;
  using namespace icecomp::fuzz;
  if (size < 3) return -1;  // not an input of this target
  static scratch_file dat("dat");
  static scratch_file src("src");
  static one_year_store store(seed_regional);
  static source_counts counts;
  static console con(-1);

  const bld_case c = decode(data, size);
  dat.write(c.dat);
  src.write(c.src);
  counts = source_counts();
  reset_console(con);
  store.prepare(c.months, missing_code(c.nodata));
  const archive_rules rules{missing_code(c.nodata), c.varsk_switch == 1};
  try {
    read_bld(dat.path(), src.path(), whole_years(), rules, store.store(), counts, con);
  } catch (const fatal_error& e) {
    check_error(e, dat.path());
    return 0;
  }
  check_books(store, counts, con, c, dat.path().size());
  return 0;
}
