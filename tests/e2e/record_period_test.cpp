// Periods past 1901..2020 through the real executable: the years 2020-2026
// from regional files alone (--no-archive), and a period from 1850 with a
// record of 1850, read back from the byte grids, the run log's statistics
// and the NetCDF file; the archive still required without the option.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::file_exists;
using testing::make_record;
using testing::read_file;
using testing::run_icecomp;
using testing::run_result;
using testing::scratch_dir;
using testing::write_file;

constexpr size_t kMonthRecord = 12 + 180 * 1442;
const char* const kSuffixes[] = {"_mea.dat", "_num.dat", "_max.dat", "_min.dat", "_src.dat"};

// Byte of column i, row j (1-based) in month record k of a byte-grid file.
int cell(const std::string& grid, size_t k, int i, int j) {
  return static_cast<signed char>(grid[k * kMonthRecord + 12 + static_cast<size_t>(j - 1) * 1442 + (i - 1)]);
}

// A statistics line: its first field, then the nine services' counts in the
// report's column order (AARI CIS NIC BSIM DMI JMA JIC NAVO Varsk).
std::string stat_line(const std::string& first, const std::vector<long long>& counts) {
  std::string line = first;
  for (long long n : counts) {
    char field[32];
    std::snprintf(field, sizeof field, "%9lld;", n);
    line += field;
  }
  return line;
}

// The CR LF lines of the run log from the statistics' title on.
std::vector<std::string> statistics_of(const std::string& log) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(log.substr(at, end - at));
  for (size_t k = 0; k < lines.size(); ++k) {
    if (lines[k] == " Summary statistics by data source:") return {lines.begin() + long(k), lines.end()};
  }
  return {};
}

// Two regional files of 2020..2026 and no archive at all.
void lay_recent_charts(const scratch_dir& dir) {
  // a.grd, AARI: a 2 x 1 window at column 10, row 5; March 2021 twice and
  // July 2026 once.
  write_file(dir.file("a.grd"), make_record("08.03.2021", 2, 1, {40, 60}) +
                                    make_record("22.03.2021", 2, 1, {50, 61}) +
                                    make_record("15.07.2026", 2, 1, {90, 100}));
  // b.grd, CIS: one cell at column 700, row 100, in December 2020.
  write_file(dir.file("b.grd"), make_record("15.12.2020", 1, 1, {33}));
  write_file(dir.file("ctl_ct.txt"),
             "a.grd 9 4 2 1 40 2021 2026\r\n"
             "b.grd 699 99 1 1 50 2020 2020\r\n");
}

TEST(RecordPeriod, RecentYearsFromRegionalFilesAlone) {
  scratch_dir dir;
  lay_recent_charts(dir);
  const run_result r = run_icecomp({"-p", "1", "-y", "1,2020,12,2026", "--no-archive", "--netcdf", "out.nc"},
                                   dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.find("mosaic_blended"), std::string::npos) << r.out;

  const size_t months = 7 * 12;
  for (const char* suffix : kSuffixes) {
    const std::string grid = read_file(dir.file(std::string("ct_blended") + suffix));
    ASSERT_EQ(grid.size(), months * kMonthRecord) << suffix;
    EXPECT_EQ(grid.substr(0, 12), "15.01.2020\r\n");
    EXPECT_EQ(grid.substr((months - 1) * kMonthRecord, 12), "15.12.2026\r\n");
  }
  const std::string mea = read_file(dir.file("ct_blended_mea.dat"));
  const std::string num = read_file(dir.file("ct_blended_num.dat"));
  const std::string src = read_file(dir.file("ct_blended_src.dat"));
  struct expectation {
    size_t month;  // from January 2020
    int i, j, mea, num, src;
  } cells[] = {
      {14, 10, 5, 45, 2, 40},     // March 2021: 40 and 50
      {14, 11, 5, 60, 2, 40},     // 60 and 61, truncated
      {78, 10, 5, 90, 1, 40},     // July 2026
      {78, 11, 5, 100, 1, 40},    // 100
      {11, 700, 100, 33, 1, 50},  // December 2020
      {15, 10, 5, 122, 0, 122},   // April 2021: nothing
      {11, 1, 1, 122, 0, 122},    // no archive fills the rest
  };
  for (const expectation& e : cells) {
    SCOPED_TRACE("month " + std::to_string(e.month) + " column " + std::to_string(e.i));
    EXPECT_EQ(cell(mea, e.month, e.i, e.j), e.mea);
    EXPECT_EQ(cell(num, e.month, e.i, e.j), e.num);
    EXPECT_EQ(cell(src, e.month, e.i, e.j), e.src);
  }

  // The table runs 1901..2026: 126 year lines and the decades 1901-1910 ..
  // 2021-2030, the last summing 2021..2026.
  const std::vector<std::string> stat = statistics_of(read_file(dir.file("params.txt")));
  ASSERT_EQ(stat.size(), 3u + 1 + 13 + 126);
  auto aari = [](long long n) { return std::vector<long long>{n, 0, 0, 0, 0, 0, 0, 0, 0}; };
  EXPECT_EQ(stat[3], stat_line("2020-2026;", {6, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(stat[4], stat_line("1901-1910;", aari(0)));
  EXPECT_EQ(stat[15], stat_line("2011-2020;", {0, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(stat[16], stat_line("2021-2030;", aari(6)));
  EXPECT_EQ(stat[17], stat_line("     1901;", aari(0)));
  auto year_line = [&](int y) { return stat[17 + size_t(y - 1901)]; };
  EXPECT_EQ(year_line(2020), stat_line("     2020;", {0, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(year_line(2021), stat_line("     2021;", aari(4)));
  EXPECT_EQ(year_line(2025), stat_line("     2025;", aari(0)));
  EXPECT_EQ(year_line(2026), stat_line("     2026;", aari(2)));
  EXPECT_EQ(stat.back(), year_line(2026));

  // The NetCDF file's counts and coverage follow the period.
  int nc = -1;
  ASSERT_EQ(nc_open(dir.file("out.nc").c_str(), NC_NOWRITE, &nc), NC_NOERR);
  int dim = -1;
  size_t years = 0;
  ASSERT_EQ(nc_inq_dimid(nc, "year", &dim), NC_NOERR);
  ASSERT_EQ(nc_inq_dimlen(nc, dim, &years), NC_NOERR);
  EXPECT_EQ(years, 7u);
  auto text = [&](const char* name) {
    size_t len = 0;
    if (nc_inq_attlen(nc, NC_GLOBAL, name, &len) != NC_NOERR) return std::string("(none)");
    std::string value(len, '\0');
    nc_get_att_text(nc, NC_GLOBAL, name, value.data());
    return value;
  };
  EXPECT_EQ(text("time_coverage_start"), "2020-01-01T00:00:00Z");
  EXPECT_EQ(text("time_coverage_end"), "2027-01-01T00:00:00Z");
  EXPECT_EQ(text("time_coverage_duration"), "P7Y");
  // The file says that no archive was read rather than naming none.
  const std::string source = text("source");
  EXPECT_EQ(source.substr(source.rfind('\n') + 1), "blended archive: not read (--no-archive)");
  nc_close(nc);
}

// Without --no-archive a missing archive is refused before any output
// exists; with it, an archive that is there is not read either.
TEST(RecordPeriod, TheArchiveIsReadUnlessTheOptionSaysNot) {
  scratch_dir dir;
  lay_recent_charts(dir);
  run_result r = run_icecomp({"-p", "1", "-y", "1,2020,12,2026"}, dir.path().string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "blended archive\nFile 'mosaic_blended.dat' does not exist\n");
  EXPECT_FALSE(file_exists(dir.file("params.txt")));
  EXPECT_FALSE(file_exists(dir.file("ct_blended_mea.dat")));

  // An archive month that would fill every cell of January 1950 with 40.
  scratch_dir old;
  write_file(old.file("ctl_ct.txt"), "");
  write_file(old.file("mosaic_blended.dat"),
             make_record("15.01.1950", 1440, 181, std::vector<int8_t>(1440 * 181, 40)));
  write_file(old.file("mosaic_blended.src"),
             make_record("15.01.1950", 1440, 181, std::vector<int8_t>(1440 * 181, 120)));
  for (const bool read_archive : {true, false}) {
    SCOPED_TRACE(read_archive ? "with the archive" : "--no-archive");
    std::vector<std::string> args = {"-y", "1,1950,1,1950"};
    if (!read_archive) args.push_back("--no-archive");
    r = run_icecomp(args, old.path().string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, read_archive ? "\r\nmosaic_blended.dat 1950-01-15" + std::string(29, '\b') : "");
    const std::string mea = read_file(old.file("ct_blended_mea.dat"));
    EXPECT_EQ(cell(mea, 0, 700, 100), read_archive ? 40 : 122);
  }
}

TEST(RecordPeriod, From1850WithARecordOf1850) {
  scratch_dir dir;
  // NIC: one cell at column 1, row 180 in February 1850 and June 1851.
  write_file(dir.file("n.grd"),
             make_record("14.02.1850", 1, 1, {80}) + make_record("15.06.1851", 1, 1, {20}));
  write_file(dir.file("ctl_ct.txt"), "n.grd 0 179 1 1 60 1850 1851\n");
  const run_result r = run_icecomp({"-p", "1", "-y", "1,1850,12,1851", "--no-archive", "--netcdf", "out.nc",
                                    "-tsv", "1", "--series", "s.csv"},
                                   dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");

  const std::string mea = read_file(dir.file("ct_blended_mea.dat"));
  ASSERT_EQ(mea.size(), 24 * kMonthRecord);
  EXPECT_EQ(mea.substr(0, 12), "15.01.1850\r\n");
  EXPECT_EQ(mea.substr(kMonthRecord, 12), "15.02.1850\r\n");
  EXPECT_EQ(cell(mea, 1, 1, 180), 80);
  EXPECT_EQ(cell(mea, 17, 1, 180), 20);
  EXPECT_EQ(cell(read_file(dir.file("ct_blended_src.dat")), 1, 1, 180), 60);
  EXPECT_NE(read_file(dir.file("ct_blended_mea.tsv")).find("cpt:T=1850-02-15,"), std::string::npos);
  EXPECT_NE(read_file(dir.file("s.csv")).find("\n1850,2,"), std::string::npos);

  // The table from 1850 to 2020: the decades 1841-1850 .. 2011-2020 and
  // 171 year lines.
  const std::vector<std::string> stat = statistics_of(read_file(dir.file("params.txt")));
  ASSERT_EQ(stat.size(), 3u + 1 + 18 + 171);
  auto nic = [](long long n) { return std::vector<long long>{0, 0, n, 0, 0, 0, 0, 0, 0}; };
  EXPECT_EQ(stat[3], stat_line("1850-1851;", nic(2)));
  EXPECT_EQ(stat[4], stat_line("1841-1850;", nic(1)));
  EXPECT_EQ(stat[5], stat_line("1851-1860;", nic(1)));
  EXPECT_EQ(stat[10], stat_line("1901-1910;", nic(0)));
  EXPECT_EQ(stat[21], stat_line("2011-2020;", nic(0)));
  EXPECT_EQ(stat[22], stat_line("     1850;", nic(1)));
  EXPECT_EQ(stat[23], stat_line("     1851;", nic(1)));
  EXPECT_EQ(stat.back(), stat_line("     2020;", nic(0)));

  // Days since 1900-01-01: 1850-01-01 lies 50 * 365 + 12 leap days before
  // it (1852 .. 1896; 1900 is no leap year).
  int nc = -1;
  ASSERT_EQ(nc_open(dir.file("out.nc").c_str(), NC_NOWRITE, &nc), NC_NOERR);
  int var = -1;
  std::vector<double> time(24), bounds(48);
  ASSERT_EQ(nc_inq_varid(nc, "time", &var), NC_NOERR);
  ASSERT_EQ(nc_get_var_double(nc, var, time.data()), NC_NOERR);
  ASSERT_EQ(nc_inq_varid(nc, "time_bnds", &var), NC_NOERR);
  ASSERT_EQ(nc_get_var_double(nc, var, bounds.data()), NC_NOERR);
  EXPECT_EQ(time[0], -18262 + 14);
  EXPECT_EQ(time[1], -18262 + 31 + 14);
  EXPECT_EQ(bounds[0], -18262);
  EXPECT_EQ(bounds[47], -18262 + 2 * 365);  // 1852-01-01
  std::vector<int> years(2);
  ASSERT_EQ(nc_inq_varid(nc, "year", &var), NC_NOERR);
  ASSERT_EQ(nc_get_var_int(nc, var, years.data()), NC_NOERR);
  EXPECT_EQ(years, (std::vector<int>{1850, 1851}));
  // obs_per_source: year by service, the services by code (NIC, 60, is the
  // sixth).
  std::vector<long long> obs(2 * 9);
  ASSERT_EQ(nc_inq_varid(nc, "obs_per_source", &var), NC_NOERR);
  ASSERT_EQ(nc_get_var_longlong(nc, var, obs.data()), NC_NOERR);
  EXPECT_EQ(obs, (std::vector<long long>{0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
  nc_close(nc);

  // CDO turns the negative days back into the dates of the period.
  if (testing::run_program("/bin/sh", {"-c", "command -v cdo"}, "/").status != 0) return;
  const run_result dates =
      testing::run_program("/bin/sh", {"-c", "cdo -s showdate out.nc"}, dir.path().string());
  ASSERT_EQ(dates.status, 0) << dates.err;
  EXPECT_EQ(dates.out.find("  1850-01-15  1850-02-15  1850-03-15"), 0u) << dates.out;
  EXPECT_NE(dates.out.find("1851-12-15"), std::string::npos) << dates.out;
}

}  // namespace
}  // namespace icecomp
