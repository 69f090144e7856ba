// The NetCDF export of a real run on the generator's example set: every
// cell of three months of every variable against the byte grids and the
// exact counts of the CPT count file of the same run, the byte grids
// unchanged by the option, identical files under SOURCE_DATE_EPOCH, and the
// option errors.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::file_exists;
using testing::read_file;
using testing::run_icecomp;
using testing::run_program;
using testing::run_result;
using testing::scratch_dir;

constexpr size_t kMonthRecord = 12 + 180 * 1442;
constexpr int kCols = 1440;
constexpr int kRows = 180;
constexpr int kCells = kCols * kRows;
constexpr int kRunMonths = 24;  // 1,1970 .. 12,1971
constexpr short kSourceFill = -32768;
const std::vector<std::string> kGrids = {"mea", "num", "max", "min", "src"};

// The example set, generated once for the whole file.
class NetcdfRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    inputs_ = new scratch_dir;
    const run_result r =
        run_program(testing::example_exe(),
                    {"--out", inputs_->path().string(), "--size", "0.1", "--years", "1969,1972"}, "");
    ASSERT_EQ(r.status, 0) << r.err;
  }
  static void TearDownTestSuite() {
    delete inputs_;
    inputs_ = nullptr;
  }
  // A folder holding links to the inputs, for one run.
  static void lay_inputs(const scratch_dir& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(inputs_->path())) {
      std::filesystem::create_symlink(entry.path(), dir.path() / entry.path().filename());
    }
  }
  static scratch_dir* inputs_;
};
scratch_dir* NetcdfRun::inputs_ = nullptr;

// Month block `month` of a CPT file: 180 rows of 1440 whole numbers.
std::vector<int> cpt_month(const std::string& text, int month) {
  std::istringstream in(text);
  std::string line;
  const int first_row_line =
      2 + 182 * month + 2;  // two opening lines, then per block a header and longitudes
  for (int n = 0; n < first_row_line; ++n) std::getline(in, line);
  std::vector<int> values;
  values.reserve(kCells);
  for (int j = 0; j < kRows; ++j) {
    std::getline(in, line);
    std::istringstream fields(line);
    std::string field;
    fields >> field;  // latitude
    for (int i = 0; i < kCols && fields >> field; ++i) values.push_back(std::atoi(field.c_str()));
  }
  return values;
}

// One month of a variable of the NetCDF file.
template <class T>
std::vector<T> nc_month(int nc, const char* name, int month) {
  int var = -1;
  EXPECT_EQ(nc_inq_varid(nc, name, &var), NC_NOERR) << name;
  std::vector<T> out(kCells);
  const size_t start[] = {static_cast<size_t>(month), 0, 0};
  const size_t count[] = {1, kRows, kCols};
  int status = NC_NOERR;
  if constexpr (std::is_same_v<T, unsigned char>) {
    status = nc_get_vara_uchar(nc, var, start, count, out.data());
  } else if constexpr (sizeof(T) == 1) {
    status = nc_get_vara_schar(nc, var, start, count, reinterpret_cast<signed char*>(out.data()));
  } else {
    status = nc_get_vara_short(nc, var, start, count, out.data());
  }
  EXPECT_EQ(status, NC_NOERR) << name;
  return out;
}

struct comparison {
  int kept = 0;     // cells with values
  int blanked = 0;  // cells with observations written as empty
};

// Every cell of the first month, the January after the year end and the
// last month of every variable of `path` against the byte grids and the
// exact counts of the same run.
comparison compare_three_months(const std::string& path, const std::vector<std::string>& grids,
                                const std::string& counts_text, int min_obs) {
  comparison out;
  int nc = -1;
  EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &nc), NC_NOERR) << path;
  if (nc < 0) return out;
  size_t time_length = 0;
  int time_dim = -1;
  nc_inq_dimid(nc, "time", &time_dim);
  nc_inq_dimlen(nc, time_dim, &time_length);
  EXPECT_EQ(time_length, size_t{kRunMonths});
  for (const int month : {0, 12, kRunMonths - 1}) {
    const auto conc = nc_month<unsigned char>(nc, "ice_conc", month);
    const auto lo = nc_month<unsigned char>(nc, "ice_conc_min", month);
    const auto hi = nc_month<unsigned char>(nc, "ice_conc_max", month);
    const auto status = nc_month<unsigned char>(nc, "ice_conc_status", month);
    const auto src = nc_month<short>(nc, "source", month);
    const auto nobs = nc_month<short>(nc, "nobs", month);
    const std::vector<int> exact = cpt_month(counts_text, month);
    EXPECT_EQ(exact.size(), size_t{kCells});
    if (exact.size() != size_t{kCells}) break;
    const size_t at = month * kMonthRecord + 12;
    for (int k = 0; k < kCells; ++k) {
      const size_t byte = at + static_cast<size_t>(k / kCols) * 1442 + static_cast<size_t>(k % kCols);
      const auto grid = [&](int g) { return static_cast<signed char>(grids[static_cast<size_t>(g)][byte]); };
      const int n = exact[static_cast<size_t>(k)];
      const std::string cell = path + " month " + std::to_string(month) + " cell " + std::to_string(k);
      EXPECT_EQ(nobs[k], n) << cell;
      // The byte count file caps at 255 where the CPT file and nobs do not.
      EXPECT_EQ(static_cast<unsigned char>(grid(1)), n > 255 ? 255 : n) << cell;
      if (n >= min_obs) {
        ++out.kept;
        // The byte grid's mean is truncated, the file's rounded: the same or
        // one more, never past 100. A special value (101) is empty in the
        // file, with its bit in the status.
        const int bits = (grid(0) == 101 ? 1 : 0) | (grid(3) == 101 ? 2 : 0) | (grid(2) == 101 ? 4 : 0);
        EXPECT_EQ(status[k], bits) << cell;
        if (grid(0) == 101) {
          EXPECT_EQ(conc[k], 255) << cell;
        } else {
          EXPECT_TRUE(conc[k] == grid(0) || (conc[k] == grid(0) + 1 && conc[k] <= 100))
              << cell << ": " << int(conc[k]) << " against " << int(grid(0));
        }
        EXPECT_EQ(hi[k], grid(2) == 101 ? 255 : grid(2)) << cell;
        EXPECT_EQ(lo[k], grid(3) == 101 ? 255 : grid(3)) << cell;
        EXPECT_EQ(src[k], grid(4)) << cell;
      } else {
        out.blanked += n > 0;
        for (const auto* v : {&conc, &lo, &hi, &status}) EXPECT_EQ((*v)[k], 255) << cell;
        EXPECT_EQ(src[k], kSourceFill) << cell;
      }
      if (::testing::Test::HasFailure()) break;
    }
  }
  nc_close(nc);
  return out;
}

TEST_F(NetcdfRun, ThreeMonthsOfEveryVariableMatchTheByteGridsAndExactCounts) {
  scratch_dir plain, with;
  lay_inputs(plain);
  lay_inputs(with);
  const std::vector<std::string> base = {"-tsv", "1", "-y", "1,1970,12,1971"};
  ASSERT_EQ(run_icecomp(base, plain.path().string()).status, 0);
  std::vector<std::string> args = base;
  for (const char* a : {"--netcdf", "out.nc", "--min-obs", "3", "--netcdf-deflate", "0"}) args.push_back(a);
  run_result r = run_icecomp(args, with.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(file_exists(with.file("out.nc.part")));

  // The files the run wrote before stay as they were without the option.
  std::vector<std::string> grids;
  for (const std::string& g : kGrids) {
    grids.push_back(read_file(with.file("ct_blended_" + g + ".dat")));
    ASSERT_EQ(grids.back().size(), kRunMonths * kMonthRecord);
    EXPECT_TRUE(grids.back() == read_file(plain.file("ct_blended_" + g + ".dat"))) << g;
    EXPECT_TRUE(read_file(with.file("ct_blended_" + g + ".tsv")) ==
                read_file(plain.file("ct_blended_" + g + ".tsv")))
        << g;
  }
  const std::string counts_text = read_file(with.file("ct_blended_num.tsv"));

  // --min-obs 3 blanks the cells of 1 or 2 observations; without it, one
  // observation suffices as in the byte grids. The default deflate level 1
  // and level 0 give the same values.
  const comparison three = compare_three_months(with.file("out.nc"), grids, counts_text, 3);
  EXPECT_GT(three.kept, 1000);
  EXPECT_GT(three.blanked, 100000);
  r = run_icecomp({"-y", "1,1970,12,1971", "--netcdf", "default.nc"}, plain.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  const comparison one = compare_three_months(plain.file("default.nc"), grids, counts_text, 1);
  EXPECT_EQ(one.kept, three.kept + three.blanked);
  EXPECT_EQ(one.blanked, 0);

  // The readers of the field open the run's file.
  if (run_program("/bin/sh", {"-c", "command -v ncdump"}, "/").status == 0) {
    const run_result dump = run_program("/bin/sh", {"-c", "ncdump -h out.nc"}, with.path().string());
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_NE(dump.out.find(":min_obs = 3 ;"), std::string::npos) << dump.out;
  }
  const std::string python = file_exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  if (run_program("/bin/sh", {"-c", python + " -c 'import xarray'"}, "/").status == 0) {
    const run_result x = run_program(
        "/bin/sh",
        {"-c", python + " -c \"import xarray; d = xarray.open_dataset('out.nc'); print(d.ice_conc.shape)\""},
        with.path().string());
    EXPECT_EQ(x.status, 0) << x.err;
    EXPECT_NE(x.out.find("(24, 180, 1440)"), std::string::npos) << x.out;
  }
}

TEST_F(NetcdfRun, SourceDateEpochGivesIdenticalFiles) {
  std::vector<std::string> files;
  for (int round = 0; round < 2; ++round) {
    scratch_dir dir;
    lay_inputs(dir);
    const run_result r = run_icecomp({"-y", "6,1970,3,1971", "--netcdf", "run.nc"}, dir.path().string(),
                                     [] { setenv("SOURCE_DATE_EPOCH", "1767225600", 1); });
    ASSERT_EQ(r.status, 0) << r.err;
    files.push_back(read_file(dir.file("run.nc")));
    if (round == 0) sleep(1);  // a clock's time stamp would differ
  }
  EXPECT_GT(files[0].size(), 100000u);
  EXPECT_TRUE(files[0] == files[1]);
  EXPECT_NE(files[0].find("2026-01-01T00:00:00Z"), std::string::npos);
}

TEST_F(NetcdfRun, BadOptionValuesEndTheRunBeforeAnyOutput) {
  struct bad_case {
    std::vector<std::string> args;
    const char* where;
  };
  const bad_case kCases[] = {
      {{"--min-obs", "0"}, "option --min-obs, value '0'"},
      {{"--min-obs", "-2"}, "option --min-obs, value '-2'"},
      {{"--min-obs", "two"}, "option --min-obs, value 'two'"},
      {{"--netcdf-deflate", "10"}, "option --netcdf-deflate, value '10'"},
      {{"--netcdf-deflate", "-1"}, "option --netcdf-deflate, value '-1'"},
      // Attributes the tool writes from the run, in any case, and names
      // that are no attribute names.
      {{"--netcdf-attr", "history=mine"}, "option --netcdf-attr, value 'history=mine'"},
      {{"--netcdf-attr", "CONVENTIONS=CF-1.6"}, "option --netcdf-attr, value 'CONVENTIONS=CF-1.6'"},
      {{"--netcdf-attr", "Source=x"}, "option --netcdf-attr, value 'Source=x'"},
      {{"--netcdf-attr", "geospatial_lat_min=0"}, "option --netcdf-attr, value 'geospatial_lat_min=0'"},
      {{"--netcdf-attr", "Time_Coverage_End=x"}, "option --netcdf-attr, value 'Time_Coverage_End=x'"},
      {{"--netcdf-attr", "institution"}, "option --netcdf-attr, value 'institution'"},
      {{"--netcdf-attr", "=x"}, "option --netcdf-attr, value '=x'"},
      {{"--netcdf-attr", "1st=x"}, "option --netcdf-attr, value '1st=x'"},
      {{"--netcdf-attr", "_FillValue=1"}, "option --netcdf-attr, value '_FillValue=1'"},
      {{"--netcdf-attr", "my name=x"}, "option --netcdf-attr, value 'my name=x'"},
      {{"--netcdf-attr", "a/b=x"}, "option --netcdf-attr, value 'a/b=x'"},
  };
  for (const bad_case& c : kCases) {
    scratch_dir dir;
    lay_inputs(dir);
    std::vector<std::string> args = {"-p", "1", "-y", "1,1970,1,1970", "--netcdf", "out.nc"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const run_result r = run_icecomp(args, dir.path().string());
    EXPECT_EQ(r.status, 2) << c.where;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.where);
    EXPECT_FALSE(file_exists(dir.file("params.txt"))) << c.where;
    EXPECT_FALSE(file_exists(dir.file("ct_blended_mea.dat"))) << c.where;
    EXPECT_FALSE(file_exists(dir.file("out.nc"))) << c.where;
  }
}

// --netcdf-attr adds global attributes and sets the tool's descriptive
// ones; the last of one name wins, and a value may hold '=' and blanks.
TEST_F(NetcdfRun, NetcdfAttrAddsAndSetsGlobalAttributes) {
  scratch_dir dir;
  lay_inputs(dir);
  const run_result r =
      run_icecomp({"-y", "1,1970,1,1970", "--netcdf", "out.nc", "--netcdf-attr", "institution=First",
                   "--netcdf-attr", "creator_name=A. Person", "--netcdf-attr", "license=CC-BY 4.0; a=b",
                   "--netcdf-attr", "title=Our ice", "--netcdf-attr", "institution=Ice Group"},
                  dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  int nc = -1;
  ASSERT_EQ(nc_open(dir.file("out.nc").c_str(), NC_NOWRITE, &nc), NC_NOERR);
  const auto text = [&](const char* name) {
    size_t length = 0;
    if (nc_inq_attlen(nc, NC_GLOBAL, name, &length) != NC_NOERR) return std::string("(none)");
    std::string value(length, '\0');
    nc_get_att_text(nc, NC_GLOBAL, name, value.data());
    return value;
  };
  EXPECT_EQ(text("institution"), "Ice Group");
  EXPECT_EQ(text("creator_name"), "A. Person");
  EXPECT_EQ(text("license"), "CC-BY 4.0; a=b");
  EXPECT_EQ(text("title"), "Our ice");
  EXPECT_EQ(text("Conventions"), "CF-1.8, ACDD-1.3");
  nc_close(nc);
}

// Every code the source variable holds over a run with archive cells is
// listed in its flag_values, with a meaning for each.
TEST_F(NetcdfRun, EverySourceCodeOfARunIsAFlagValue) {
  scratch_dir dir;
  lay_inputs(dir);
  ASSERT_EQ(run_icecomp({"-y", "1,1969,12,1972", "--netcdf", "out.nc"}, dir.path().string()).status, 0);
  int nc = -1, var = -1;
  ASSERT_EQ(nc_open(dir.file("out.nc").c_str(), NC_NOWRITE, &nc), NC_NOERR);
  ASSERT_EQ(nc_inq_varid(nc, "source", &var), NC_NOERR);
  size_t count = 0;
  ASSERT_EQ(nc_inq_attlen(nc, var, "flag_values", &count), NC_NOERR);
  std::vector<short> flags(count);
  ASSERT_EQ(nc_get_att_short(nc, var, "flag_values", flags.data()), NC_NOERR);
  size_t meanings_length = 0;
  ASSERT_EQ(nc_inq_attlen(nc, var, "flag_meanings", &meanings_length), NC_NOERR);
  std::string meanings(meanings_length, '\0');
  nc_get_att_text(nc, var, "flag_meanings", meanings.data());
  std::istringstream words(meanings);
  size_t word_count = 0;
  for (std::string w; words >> w;) ++word_count;
  EXPECT_EQ(word_count, count) << meanings;
  // The example's archive passes raw bytes through as their own codes.
  EXPECT_NE(meanings.find("archive_code_"), std::string::npos) << meanings;

  std::vector<bool> seen(256, false);
  for (int month = 0; month < 48; ++month) {
    for (const short code : nc_month<short>(nc, "source", month)) {
      if (code != kSourceFill) seen[static_cast<size_t>(code + 128)] = true;
    }
  }
  nc_close(nc);
  int codes = 0;
  for (int code = -128; code <= 127; ++code) {
    if (!seen[static_cast<size_t>(code + 128)]) continue;
    ++codes;
    EXPECT_NE(std::find(flags.begin(), flags.end(), code), flags.end())
        << "code " << code << " is no flag value";
  }
  EXPECT_GT(codes, 5);
}

TEST_F(NetcdfRun, FileInAMissingFolderEndsTheRunNamingIt) {
  scratch_dir dir;
  lay_inputs(dir);
  const run_result r =
      run_icecomp({"-y", "1,1970,1,1970", "--netcdf", "nowhere/out.nc"}, dir.path().string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(
      r.err,
      "NetCDF file\nFolder 'nowhere/' of file 'nowhere/out.nc' does not exist; create it or give a name "
      "in an existing folder\n");
}

// Without a value the option changes nothing, like every other option.
TEST_F(NetcdfRun, OptionWithoutValueWritesNoFile) {
  scratch_dir dir;
  lay_inputs(dir);
  const run_result r = run_icecomp({"-y", "1,1970,1,1970", "--netcdf"}, dir.path().string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(file_exists(dir.file("ct_blended_mea.dat")));
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_NE(entry.path().extension(), ".nc") << entry.path();
  }
}

}  // namespace
}  // namespace icecomp
