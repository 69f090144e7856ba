// End-to-end runs of build/icecomp under bad input and failing systems: each
// case lays its inputs in a scratch folder, runs the tool on a short period
// and checks the exit status, the two stderr lines and the outputs: a run
// that fails leaves the folder exactly as it found it (no output, complete
// or not, and no temporary), a run that ends well writes its outputs whole.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::built_with_address_sanitizer;
using testing::file_exists;
using testing::lay_empty_inputs;
using testing::make_record;
using testing::read_file;
using testing::run_icecomp;
using testing::scratch_dir;
using testing::write_file;

// One month of a byte-grid file, and one month of a CPT file with its two
// opening lines.
constexpr uintmax_t kDatMonth = 12 + 180 * 1442;
constexpr uintmax_t kTsvOneMonth = 44 + 15 + 119 + 10087 + 180 * 7209;
constexpr size_t kArchiveRecord = 12 + 181 * 1442;

const std::vector<std::string> kDat = {"ct_blended_mea.dat", "ct_blended_num.dat", "ct_blended_max.dat",
                                       "ct_blended_min.dat", "ct_blended_src.dat"};
const std::vector<std::string> kTsv = {"ct_blended_mea.tsv", "ct_blended_num.tsv", "ct_blended_max.tsv",
                                       "ct_blended_min.tsv", "ct_blended_src.tsv"};
// Every case writes January 1950 alone, unless it names its own period.
const std::vector<std::string> kOneMonth = {"-y", "1,1950,1,1950"};

const std::string kLogHeader =
    " nodata_val:  122\r\n"
    " mm_start, yy_start, mm_end, yy_end:    1 1950    1 1950\r\n";

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<std::string> slice(const std::vector<std::string>& v, size_t from, size_t to) {
  return std::vector<std::string>(v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(to));
}

// `n` records of one cell of `value` dated `date`, for a 1 x 1 window.
std::string one_cell_records(const std::string& date, int8_t value, int n) {
  std::string bytes;
  const std::string rec = make_record(date, 1, 1, {value});
  for (int k = 0; k < n; ++k) bytes += rec;
  return bytes;
}

// Bytes of a fixed pseudo-random sequence (the engine's output is fixed by
// the standard, so the bytes are the same everywhere).
std::string random_bytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(gen() & 0xff);
  return bytes;
}

// A date text as a where-line shows it: bytes that are not printable ASCII
// become '?'.
std::string shown_date(const std::string& bytes) {
  std::string text = bytes.substr(0, 10);
  for (char& c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7f) c = '?';
  }
  return text;
}

void make_unreadable(const std::string& path) { ASSERT_EQ(chmod(path.c_str(), 0), 0) << path; }

struct fault_case {
  std::string name;
  std::function<void(const scratch_dir&)> lay = {};  // inputs, laid over lay_empty_inputs
  std::vector<std::string> args = kOneMonth;
  int status = 2;
  std::string err = {};                                // all of stderr
  std::vector<std::string> complete = {};              // outputs that must be whole (one month)
  std::vector<std::string> absent = kDat;              // outputs that must not exist
  std::function<void(const scratch_dir&)> check = {};  // anything else
  bool needs_file_modes = false;                       // root ignores file modes
  bool sets_address_limit = false;                     // the sanitizer needs more address space
  rlim_t file_size_limit = 0;                          // bytes any one file may reach (0: no limit)
};

// Every entry of a folder with its size, in name order: what a failed run
// must leave unchanged.
std::string folder_listing(const scratch_dir& dir) {
  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    std::string line = e.path().filename().string();
    if (e.is_regular_file()) line.append(" ").append(std::to_string(e.file_size()));
    if (e.is_directory()) line += "/";
    entries.push_back(line);
  }
  std::sort(entries.begin(), entries.end());
  std::string text;
  for (const std::string& line : entries) text.append(line).push_back('\n');
  return text;
}

// The run log's grid count line of a file.
std::string grid_count(const std::string& name, const std::string& count) {
  return "  Grids from " + std::string(24 - name.size(), ' ') + name + " :" + count + "\r\n";
}

// Byte `offset` of the first month record of each named file.
std::function<void(const scratch_dir&)> bytes_are(const std::vector<std::pair<std::string, int>>& want,
                                                  size_t offset = 12) {
  return [want, offset](const scratch_dir& dir) {
    for (const auto& [name, value] : want) {
      const std::string bytes = read_file(dir.file(name));
      ASSERT_GT(bytes.size(), offset) << name;
      EXPECT_EQ(static_cast<unsigned char>(bytes[offset]), value) << name;
    }
  };
}

// Replaces the input file `name` with a folder.
std::function<void(const scratch_dir&)> folder_at(const std::string& name) {
  return [name](const scratch_dir& d) {
    std::filesystem::remove(d.file(name));
    std::filesystem::create_directory(d.file(name));
  };
}

std::vector<fault_case> missing_and_unusable_files() {
  const std::string entry = "r.grd 0 0 1 1 40 1950 1950\n";
  const std::string echo = "r.grd    0    0    1    1   40 1950 1950\r\n";
  auto with_entry = [entry](std::function<void(const scratch_dir&)> more) {
    return [entry, more](const scratch_dir& d) {
      write_file(d.file("ctl_ct.txt"), entry);
      more(d);
    };
  };
  return {
      {.name = "ControlListInMissingFolder",
       .args = join(kOneMonth, {"-i", "lists/none.txt"}),
       .err = "control list\nFile 'lists/none.txt' does not exist\n"},
      {.name = "UnreadableControlList",
       .lay = [](const scratch_dir& d) { make_unreadable(d.file("ctl_ct.txt")); },
       .args = join(kOneMonth, {"-p", "1"}),
       .err = "control list\nPermission denied trying to open file 'ctl_ct.txt'\n",
       .needs_file_modes = true},
      {.name = "ControlListIsAFolder",
       .lay = folder_at("ctl_ct.txt"),
       .err = "control list\nCannot open file 'ctl_ct.txt': Is a directory\n"},
      {.name = "MissingRegionalFile",
       .lay = with_entry([](const scratch_dir&) {}),
       .args = join(kOneMonth, {"-p", "1"}),
       .err = "regional grid file\nFile 'r.grd' does not exist\n"},
      {.name = "UnreadableRegionalFile",
       .lay = with_entry([](const scratch_dir& d) {
         write_file(d.file("r.grd"), make_record("15.01.1950", 1, 1, {50}));
         make_unreadable(d.file("r.grd"));
       }),
       .err = "regional grid file\nPermission denied trying to open file 'r.grd'\n",
       .needs_file_modes = true},
      {.name = "RegionalFileIsAFolder",
       .lay = with_entry(folder_at("r.grd")),
       .err = "regional grid file\nCannot open file 'r.grd': Is a directory\n"},
      {.name = "LaterRegionalFileMissing",
       .lay =
           [](const scratch_dir& d) {
             write_file(d.file("ctl_ct.txt"), "a.grd 0 0 1 1 40 1950 1950\nb.grd 0 0 1 1 40 1950 1950\n");
             write_file(d.file("a.grd"), make_record("15.01.1950", 1, 1, {50}));
           },
       .args = join(kOneMonth, {"-p", "1"}),
       .err = "regional grid file\nFile 'b.grd' does not exist\n"},
      {.name = "UnreadableArchiveConcentrations",
       .lay = [](const scratch_dir& d) { make_unreadable(d.file("mosaic_blended.dat")); },
       .err = "blended archive\nPermission denied trying to open file 'mosaic_blended.dat'\n",
       .needs_file_modes = true},
      {.name = "UnreadableArchiveSources",
       .lay = [](const scratch_dir& d) { make_unreadable(d.file("mosaic_blended.src")); },
       .err = "blended archive\nPermission denied trying to open file 'mosaic_blended.src'\n",
       .needs_file_modes = true},
      {.name = "ArchiveConcentrationsAreAFolder",
       .lay = folder_at("mosaic_blended.dat"),
       .err = "blended archive\nCannot open file 'mosaic_blended.dat': Is a directory\n"},
      {.name = "ArchiveSourcesAreAFolder",
       .lay = folder_at("mosaic_blended.src"),
       .args = join(kOneMonth, {"-p", "1"}),
       .err = "blended archive\nCannot open file 'mosaic_blended.src': Is a directory\n"},
      {.name = "OutputPrefixUnderAFile",
       .lay = [](const scratch_dir& d) { write_file(d.file("plain"), "x"); },
       .args = join(kOneMonth, {"-o", "plain/run"}),
       .err = "byte-grid composite file\nFile 'plain/run_mea.dat' does not exist\n"},
      {.name = "ReadOnlyOutputFile",
       .lay =
           [](const scratch_dir& d) {
             write_file(d.file("ct_blended_max.dat"), "old");
             ASSERT_EQ(chmod(d.file("ct_blended_max.dat").c_str(), 0444), 0);
           },
       .err = "byte-grid composite file\nPermission denied trying to open file 'ct_blended_max.dat'\n",
       .absent = join(slice(kDat, 0, 2), slice(kDat, 3, 5)),
       // The old file is left as it was.
       // Root, too, leaves a read-only output alone.
       .check = [](const scratch_dir& d) { EXPECT_EQ(read_file(d.file("ct_blended_max.dat")), "old"); }},
      {.name = "OutputFileIsAFolder",
       .lay = [](const scratch_dir& d) { std::filesystem::create_directory(d.file("ct_blended_min.dat")); },
       .err = "byte-grid composite file\nCannot open file 'ct_blended_min.dat': Is a directory\n",
       .absent = join(slice(kDat, 0, 3), slice(kDat, 4, 5))},
      {.name = "CptFileIsAFolder",
       .lay = [](const scratch_dir& d) { std::filesystem::create_directory(d.file("ct_blended_num.tsv")); },
       .args = join(kOneMonth, {"-tsv", "1"}),
       .err = "CPT text composite file\nCannot open file 'ct_blended_num.tsv': Is a directory\n",
       .absent = join(kDat, join({"ct_blended_mea.tsv"}, slice(kTsv, 2, 5)))},
      {.name = "RunLogIsAFolder",
       .lay = [](const scratch_dir& d) { std::filesystem::create_directory(d.file("params.txt")); },
       .args = join(kOneMonth, {"-p", "1"}),
       .err = "run log\nCannot open file 'params.txt': Is a directory\n"},
  };
}

// A file that may grow no further (a real write error, here from the
// file-size limit) fails the run naming the file; the limit lies between
// the sizes of the outputs, so it is the first file too large that fails.
// The finer cases (each file, a short write, the run log) go through the
// file-system double in the unit tests.
std::vector<fault_case> files_that_cannot_grow() {
  return {
      {.name = "FirstByteGridCannotGrow",
       .err = "byte-grid composite file\nError writing file 'ct_blended_mea.dat': File too large\n",
       .file_size_limit = kDatMonth - 1},
      {.name = "FirstCptFileCannotGrow",
       .args = join(kOneMonth, {"-tsv", "2", "-p", "1"}),
       .err = "CPT text composite file\nError writing file 'ct_blended_mea.tsv': File too large\n",
       .absent = join(kDat, join(kTsv, {"params.txt"})),
       .file_size_limit = kTsvOneMonth - 1},
      // The count file's header declares "-999.0", one byte more than the
      // others' "122.0".
      {.name = "OutputsJustFitTheLimit",
       .args = join(kOneMonth, {"-tsv", "1"}),
       .status = 0,
       .complete = join(kDat, {"ct_blended_mea.tsv", "ct_blended_src.tsv"}),
       .absent = {},
       .check =
           [](const scratch_dir& d) {
             EXPECT_EQ(std::filesystem::file_size(d.file("ct_blended_num.tsv")), kTsvOneMonth + 1);
           },
       .file_size_limit = kTsvOneMonth + 1},
  };
}

std::vector<fault_case> bad_regional_files() {
  const std::string entry = "r.grd 0 0 1 1 40 1901 2020\n";
  auto lay = [entry](std::string bytes) {
    return [entry, bytes](const scratch_dir& d) {
      write_file(d.file("ctl_ct.txt"), entry);
      write_file(d.file("r.grd"), bytes);
    };
  };
  const std::string good = make_record("15.01.1950", 1, 1, {70});
  const std::string noise = random_bytes(600, 7);
  const std::string echo = "r.grd    0    0    1    1   40 1901 2020\r\n";
  auto log_has_count = [echo](const std::string& count) {
    return [echo, count](const scratch_dir& d) {
      EXPECT_NE(read_file(d.file("params.txt")).find(echo + grid_count("r.grd", count)), std::string::npos);
    };
  };
  return {
      {.name = "TruncatedRegionalRecord",
       .lay = lay(good + good.substr(0, 14)),
       .args = join(kOneMonth, {"-p", "1"}),
       .status = 0,
       .err = "icecomp: warning: r.grd: the last 14 bytes are no whole record; ignored\n",
       .complete = kDat,
       .absent = {},
       // The record cut short is not taken.
       .check =
           [log_has_count](const scratch_dir& d) {
             log_has_count("     1")(d);
             bytes_are({{"ct_blended_mea.dat", 70}, {"ct_blended_num.dat", 1}})(d);
           }},
      {.name = "EmptyRegionalFile",
       .lay = lay(""),
       .args = join(kOneMonth, {"-p", "1"}),
       .status = 0,
       .complete = kDat,
       .absent = {},
       .check = log_has_count("     0")},
      {.name = "RegionalFileOfRandomBytes",
       .lay = lay(noise),
       .err = "r.grd: record 1 (date '" + shown_date(noise) + "')\nBad value during integer read\n"},
      {.name = "RegionalDateWithLetters",
       .lay = lay(good + make_record("15.O1.1950", 1, 1, {70})),
       .err = "r.grd: record 2 (date '15.O1.1950')\nBad value during integer read\n"},
      // The date is read before the year filter, so a record of a year not
      // taken fails as well.
      {.name = "RegionalDateWithLettersOutsideThePeriod",
       .lay = lay(make_record("15.01.19x0", 1, 1, {70})),
       .err = "r.grd: record 1 (date '15.01.19x0')\nBad value during integer read\n"},
      {.name = "RegionalMonth0",
       .lay = lay(make_record("15.00.1950", 1, 1, {70})),
       .err = "r.grd: record 1 (date '15.00.1950')\nMonth 0 lies outside 1..12\n"},
      {.name = "RegionalMonth13",
       .lay = lay(good + make_record("15.13.1950", 1, 1, {70})),
       .err = "r.grd: record 2 (date '15.13.1950')\nMonth 13 lies outside 1..12\n"},
      // Only a record that is taken needs a month the store has.
      {.name = "RegionalMonth13OfAYearNotTaken",
       .lay = lay(make_record("15.13.1951", 1, 1, {70}) + good),
       .status = 0,
       .complete = kDat,
       .absent = {},
       .check = bytes_are({{"ct_blended_mea.dat", 70}})},
  };
}

std::vector<fault_case> bad_archives() {
  auto lay = [](std::string dat, std::string src) {
    return [dat, src](const scratch_dir& d) {
      write_file(d.file("mosaic_blended.dat"), dat);
      write_file(d.file("mosaic_blended.src"), src);
    };
  };
  auto record = [](const std::string& date, char fill) {
    std::string rec = date + "\r\n";
    rec.append(kArchiveRecord - 12, fill);
    return rec;
  };
  const std::string dat = record("15.01.1950", 40);
  const std::string src = record("15.01.1950", 120);
  const std::string noise = random_bytes(kArchiveRecord + 100, 11);
  return {
      {.name = "TruncatedArchiveRecords",
       .lay = lay(dat + dat.substr(0, 5000), src + src.substr(0, 300)),
       .status = 0,
       .err = "icecomp: warning: mosaic_blended.dat: the last 5000 bytes are no whole record; ignored\n",
       .complete = kDat,
       .absent = {},
       .check =
           bytes_are({{"ct_blended_mea.dat", 40}, {"ct_blended_num.dat", 1}, {"ct_blended_src.dat", 40}})},
      {.name = "ArchiveOfRandomBytes",
       .lay = lay(noise, random_bytes(kArchiveRecord, 12)),
       .err = "mosaic_blended.dat: record 1 (date '" + shown_date(noise) +
              "')\nBad value during integer read\n"},
      {.name = "ArchiveDateWithLetters",
       .lay = lay(record("1S.01.1950", 40), src),
       .err = "mosaic_blended.dat: record 1 (date '1S.01.1950')\nBad value during integer read\n"},
      {.name = "ArchiveMonth0",
       .lay = lay(record("15.00.1950", 40), src),
       .err = "mosaic_blended.dat: record 1 (date '15.00.1950')\nMonth 0 lies outside 1..12\n"},
      {.name = "ArchiveMonth13",
       .lay = lay(dat + record("15.13.1950", 40), src + src),
       .err = "mosaic_blended.dat: record 2 (date '15.13.1950')\nMonth 13 lies outside 1..12\n"},
  };
}

std::vector<fault_case> bad_control_lists() {
  std::string twenty_one;
  for (int k = 1; k <= 21; ++k) {
    twenty_one += 'f';
    twenty_one += std::to_string(k);
    twenty_one += ".grd 0 0 1 1 40 1950 1950\n";
  }
  auto list = [](std::string text) {
    return [text](const scratch_dir& d) { write_file(d.file("ctl_ct.txt"), text); };
  };
  // An entry on the list's second line, after a comment.
  auto entry_fails = [list](const std::string& name, const std::string& line, const std::string& message) {
    return fault_case{
        .name = name, .lay = list("; one entry\n" + line + "\n"), .err = "ctl_ct.txt:2\n" + message + "\n"};
  };
  return {
      entry_fails("Col0Past1439", "r.grd 1440 0 1 1 40 1950 1950",
                  "Field 'col0' = 1440 lies outside 0..1439"),
      entry_fails("NegativeCol0", "r.grd -1 0 1 1 40 1950 1950", "Field 'col0' = -1 lies outside 0..1439"),
      entry_fails("Ncol0", "r.grd 0 0 0 1 40 1950 1950", "Field 'ncol' = 0 lies outside 1..1440"),
      entry_fails("Ncol1441", "r.grd 0 0 1441 1 40 1950 1950", "Field 'ncol' = 1441 lies outside 1..1440"),
      entry_fails("NegativeRow0", "r.grd 0 -1 1 1 40 1950 1950", "Field 'row0' = -1 lies below 0"),
      entry_fails("Nrow0", "r.grd 0 0 1 0 40 1950 1950", "Field 'nrow' = 0 lies below 1"),
      entry_fails("SourceCode128", "r.grd 0 0 1 1 128 1950 1950", "Integer overflow while reading item 6"),
      entry_fails("SourceCodeMinus1", "r.grd 0 0 1 1 -1 1950 1950", "Field 'src_code' = -1 lies below 0"),
      entry_fails("LetterInSourceCode", "r.grd 0 0 1 1 4O 1950 1950", "Bad integer for item 6 in list input"),
      entry_fails("SevenItems", "r.grd 0 0 1 1 40 1950", "End of file"),
      entry_fails("NoFileName", ", 0 0 1 1 40 1950 1950", "Entry without a file name"),
      {.name = "TwentyOneEntries",
       .lay = list(twenty_one),
       .args = join(kOneMonth, {"-p", "1"}),
       .err = "ctl_ct.txt:21\nMore than 20 entries in the control list\n"},
  };
}

std::vector<fault_case> bad_settings() {
  // An empty cell holds nodata's low 8 bits in every byte-grid file but
  // the count file.
  auto nodata_run = [](const std::string& name, const std::string& value, const std::string& shown,
                       int low_byte, const std::string& err = "") {
    return fault_case{.name = name,
                      .args = join(kOneMonth, {"-9", value, "-p", "1"}),
                      .status = 0,
                      .err = err,
                      .complete = kDat,
                      .absent = {},
                      .check = [shown, low_byte](const scratch_dir& d) {
                        EXPECT_EQ(read_file(d.file("params.txt")).substr(0, 19),
                                  " nodata_val:" + shown + "\r\n");
                        bytes_are({{"ct_blended_mea.dat", low_byte},
                                   {"ct_blended_num.dat", 0},
                                   {"ct_blended_max.dat", low_byte},
                                   {"ct_blended_min.dat", low_byte},
                                   {"ct_blended_src.dat", low_byte}})(d);
                      }};
  };
  return {
      nodata_run("Nodata122", "122", "  122", 122),
      nodata_run("NodataMinus1", "-1", "   -1", 255),
      nodata_run("Nodata200", "200", "  200", 200),
      // A low byte that reads as a concentration is run with a warning.
      nodata_run("NodataMinus1000", "-1000", "-1000", 24,
                 "icecomp: warning: -9 -1000 is stored as 24 in the byte fields: empty max, min and source "
                 "cells look like data\n"),
      nodata_run("NodataMinus32768", "-32768", "*****", 0,
                 "icecomp: warning: -9 -32768 is stored as 0 in the byte fields: empty max, min and source "
                 "cells look like data\n"),
      // Checked before the run log is opened.
      {.name = "NodataPast32767",
       .args = join(kOneMonth, {"-p", "1", "-9", "40000"}),
       .err = "option -9, value '40000'\nInteger overflow while reading item 1\n",
       .absent = join(kDat, {"params.txt"})},
      {.name = "NodataBelowMinus32768",
       .args = join(kOneMonth, {"-p", "1", "-9", "-32769"}),
       .err = "option -9, value '-32769'\nInteger overflow while reading item 1\n",
       .absent = join(kDat, {"params.txt"})},
      {.name = "PeriodWithALetter",
       .args = {"-y", "1,1950,l,1950"},
       .err = "option -y, value '1,1950,l,1950'\nBad integer for item 3 in list input\n"},
      {.name = "PeriodTooShort", .args = {"-y", "1,1950"}, .err = "option -y, value '1,1950'\nEnd of file\n"},
      {.name = "PeriodBefore1850",
       .args = {"-p", "1", "-y", "12,1849,1,1950"},
       .err = "option -y\nYears of the composite period must lie within 1850..2100\n",
       .absent = join(kDat, {"params.txt"})},
  };
}

std::vector<fault_case> cell_limits() {
  // Each file fills the one cell of column 1, row 1 of January 1950.
  auto lay = [](std::vector<std::pair<std::string, std::string>> files) {
    return [files](const scratch_dir& d) {
      std::string list;
      for (const auto& [name, bytes] : files) {
        list += name + " 0 0 1 1 40 1950 1950\n";
        write_file(d.file(name), bytes);
      }
      write_file(d.file("ctl_ct.txt"), list);
    };
  };
  const std::string day = "15.01.1950";
  const std::string too_many = "Count or sum of a cell exceeds 32767 within one month\n";
  return {
      // 324 x 101 = 32724 fits; the 325th would make 32825.
      {.name = "Sum32724",
       .lay = lay({{"a.grd", one_cell_records(day, 101, 324)}}),
       .status = 0,
       .complete = kDat,
       .absent = {},
       .check = bytes_are({{"ct_blended_mea.dat", 101}, {"ct_blended_num.dat", 255}})},
      {.name = "SumPast32767",
       .lay = lay({{"a.grd", one_cell_records(day, 101, 325)}}),
       .err = "a.grd: record 325 (date '15.01.1950'), cell (column 1, row 1)\n" + too_many},
      // The limit holds for the cell-month, whichever files fill it.
      {.name = "SumPast32767OverTwoFiles",
       .lay = lay({{"a.grd", one_cell_records(day, 101, 200)}, {"b.grd", one_cell_records(day, 101, 125)}}),
       .err = "b.grd: record 125 (date '15.01.1950'), cell (column 1, row 1)\n" + too_many},
      {.name = "Count32767",
       .lay = lay({{"a.grd", one_cell_records(day, 0, 32767)}}),
       .status = 0,
       .complete = kDat,
       .absent = {},
       .check = bytes_are({{"ct_blended_mea.dat", 0}, {"ct_blended_num.dat", 255}})},
      {.name = "CountPast32767",
       .lay = lay({{"a.grd", one_cell_records(day, 0, 32768)}}),
       .err = "a.grd: record 32768 (date '15.01.1950'), cell (column 1, row 1)\n" + too_many},
  };
}

std::vector<fault_case> address_space_limit() {
  const std::string allocation_failed = "Cannot allocate memory\nAllocation would exceed memory limit\n";
  return {
      {.name = "StoreBeyondTheAddressSpace",
       .lay =
           [](const scratch_dir& d) {
             write_file(d.file("ctl_ct.txt"), "r.grd 0 0 1 1 40 1950 1950\n");
             write_file(d.file("r.grd"), make_record("15.01.1950", 1, 1, {50}));
           },
       .args = {"-p", "1", "-y", "1,1901,12,2020"},
       .status = 1,
       .err = allocation_failed,
       .sets_address_limit = true},
      // A window of a million rows in a file that holds one such record: the
      // buffer for it does not fit, though the store of one year does. The
      // file is sparse, so it takes no room on the disk.
      {.name = "RecordBufferBeyondTheAddressSpace",
       .lay =
           [](const scratch_dir& d) {
             write_file(d.file("ctl_ct.txt"), "r.grd 0 0 1440 1000000 40 1950 1950\n");
             write_file(d.file("r.grd"), make_record("15.01.1950", 1440, 2, {50}));
             std::filesystem::resize_file(d.file("r.grd"), 12 + uintmax_t{1442} * 1000000);
           },
       .status = 1,
       .err = allocation_failed,
       .sets_address_limit = true},
      // The same window in a file of 22 bytes: no record fits, so no buffer
      // is allocated for one, and the bytes are the file's tail.
      {.name = "RecordFarLargerThanItsFile",
       .lay =
           [](const scratch_dir& d) {
             write_file(d.file("ctl_ct.txt"), "r.grd 0 0 1440 1000000 40 1950 1950\n");
             write_file(d.file("r.grd"), make_record("15.01.1950", 3, 2, {50, 50, 50, 50, 50, 50}));
           },
       .status = 0,
       .err = "icecomp: warning: r.grd: the last 22 bytes are no whole record; ignored\n",
       .complete = kDat,
       .absent = {},
       .check = bytes_are({{"ct_blended_num.dat", 0}}),
       .sets_address_limit = true},
  };
}

std::vector<fault_case> all_cases() {
  std::vector<fault_case> all;
  for (auto group : {missing_and_unusable_files, files_that_cannot_grow, bad_regional_files, bad_archives,
                     bad_control_lists, bad_settings, cell_limits, address_space_limit}) {
    for (fault_case& c : group()) all.push_back(std::move(c));
  }
  return all;
}

// Names the case in test listings, in place of its bytes.
void PrintTo(const fault_case& c, std::ostream* os) { *os << c.name; }

class Faults : public ::testing::TestWithParam<fault_case> {};

TEST_P(Faults, EndWithTheDocumentedStatusAndMessage) {
  const fault_case& c = GetParam();
  if (c.needs_file_modes && geteuid() == 0) GTEST_SKIP() << "root ignores file modes";
  if (c.sets_address_limit && (built_with_address_sanitizer() || testing::built_with_thread_sanitizer())) {
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  }
  scratch_dir dir;
  lay_empty_inputs(dir);
  if (c.lay) c.lay(dir);
  if (::testing::Test::HasFatalFailure()) return;

  std::function<void()> limit = [&c] {
    if (c.sets_address_limit) {
      struct rlimit l = {512u << 20, 512u << 20};
      setrlimit(RLIMIT_AS, &l);
    }
    if (c.file_size_limit != 0) {
      // A write past the limit then fails with EFBIG instead of ending the
      // process by SIGXFSZ.
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit l = {c.file_size_limit, c.file_size_limit};
      setrlimit(RLIMIT_FSIZE, &l);
    }
  };
  const std::string before = folder_listing(dir);
  const testing::run_result r = run_icecomp(c.args, dir.path().string(), limit);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, c.err);
  if (r.status != 0) {
    EXPECT_EQ(folder_listing(dir), before) << "a failed run changes nothing";
  }

  for (const std::string& name : c.complete) {
    const std::string path = dir.file(name);
    ASSERT_TRUE(file_exists(path)) << name;
    EXPECT_EQ(std::filesystem::file_size(path), name.ends_with(".tsv") ? kTsvOneMonth : kDatMonth) << name;
  }
  for (const std::string& name : c.absent) EXPECT_FALSE(file_exists(dir.file(name))) << name;
  if (c.check) c.check(dir);
}

INSTANTIATE_TEST_SUITE_P(Table, Faults, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<fault_case>& info) { return info.param.name; });

}  // namespace
}  // namespace icecomp
