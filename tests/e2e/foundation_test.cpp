// End-to-end runs of build/icecomp: defaults, the run log, the store's
// allocation, failed writes and the period check.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::built_with_address_sanitizer;
using testing::file_exists;
using testing::lay_empty_inputs;
using testing::read_file;
using testing::run_icecomp;
using testing::scratch_dir;
using testing::write_file;

constexpr size_t kMonthRecord = 12 + 180 * 1442;
const char* const kSuffixes[] = {"_mea.dat", "_num.dat", "_max.dat", "_min.dat", "_src.dat"};

// Checks that `path` holds month records from (mm, yy) on, each with the
// date "15.MM.YYYY", CR LF in every line end and `cell` in every cell.
void expect_uniform_byte_grid(const std::string& path, int mm, int yy, size_t months, char cell) {
  std::ifstream f(path, std::ios::binary);
  ASSERT_TRUE(f) << path;
  std::string rec(kMonthRecord, '\0');
  std::string row_expected(1440, cell);
  row_expected += "\r\n";
  for (size_t k = 0; k < months; ++k) {
    ASSERT_TRUE(f.read(rec.data(), static_cast<std::streamsize>(rec.size()))) << path << " month " << k;
    char date[40];
    std::snprintf(date, sizeof date, "15.%02d.%04d\r\n", mm, yy);
    ASSERT_EQ(rec.substr(0, 12), date) << path;
    for (size_t j = 0; j < 180; ++j) {
      ASSERT_EQ(rec.compare(12 + j * 1442, 1442, row_expected), 0) << path << " month " << k << " row " << j;
    }
    if (++mm > 12) {
      mm = 1;
      ++yy;
    }
  }
  EXPECT_EQ(f.peek(), EOF) << path << " is longer than " << months << " months";
}

TEST(Foundation, DefaultRunWritesFiveFilesOfTheWholePeriod) {
  scratch_dir dir;
  lay_empty_inputs(dir);
  testing::run_result r = run_icecomp({}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "\r\n");  // the archive's empty console line
  EXPECT_FALSE(file_exists(dir.file("params.txt")));
  for (const char* suffix : kSuffixes) {
    std::string name = dir.file(std::string("ct_blended") + suffix);
    EXPECT_EQ(std::filesystem::file_size(name), 1356 * kMonthRecord) << name;
    expect_uniform_byte_grid(name, 1, 1901, 1356, std::string(suffix) == "_num.dat" ? 0 : 122);
  }
}

TEST(Foundation, RunLogHeaderAndReplacement) {
  scratch_dir dir;
  lay_empty_inputs(dir);
  write_file(dir.file("params.txt"), std::string(100000, 'x'));
  testing::run_result r =
      run_icecomp({"-p", "1", "-y", "3,1950,2,1951", "-9", "-7", "-o", "out/run7"}, dir.path().string());
  // The output folder does not exist: the run fails, and the old run log
  // stays as it was.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "byte-grid composite file\nFile 'out/run7_mea.dat' does not exist\n");
  EXPECT_EQ(read_file(dir.file("params.txt")), std::string(100000, 'x'));

  std::filesystem::create_directory(dir.path() / "out");
  r = run_icecomp({"-p", "1", "-y", "3,1950,2,1951", "-o", "out/run7"}, dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string log = read_file(dir.file("params.txt"));
  EXPECT_EQ(log.substr(0, 77),
            " nodata_val:  122\r\n"
            " mm_start, yy_start, mm_end, yy_end:    3 1950    2 1951\r\n");
  EXPECT_EQ(log.find('x'), std::string::npos) << "the old log is replaced whole";
  for (const char* suffix : kSuffixes) {
    std::string name = dir.file(std::string("out/run7") + suffix);
    expect_uniform_byte_grid(name, 3, 1950, 12, std::string(suffix) == "_num.dat" ? 0 : 122);
  }
}

// A period whose start year lies after its end year is empty whatever its
// years, even years outside those the counters keep.
TEST(Foundation, EmptyPeriodWritesEmptyFiles) {
  scratch_dir dir;
  lay_empty_inputs(dir);
  for (const char* period : {"1,1990,12,1989", "5,1990,4,1990", "1,3000,1,100", "1,1900,12,1899"}) {
    testing::run_result r = run_icecomp({"-y", period}, dir.path().string());
    ASSERT_EQ(r.status, 0) << period << ": " << r.err;
    for (const char* suffix : kSuffixes) {
      EXPECT_EQ(std::filesystem::file_size(dir.file(std::string("ct_blended") + suffix)), 0u) << period;
    }
  }
}

TEST(Foundation, PeriodOutsideTheCounterYearsCreatesNothing) {
  for (const char* period : {"1,1849,12,1950", "1,1950,1,2101"}) {
    scratch_dir dir;
    lay_empty_inputs(dir);
    testing::run_result r = run_icecomp({"-p", "1", "-y", period}, dir.path().string());
    EXPECT_EQ(r.status, 2) << period;
    EXPECT_EQ(r.err, "option -y\nYears of the composite period must lie within 1850..2100\n");
    EXPECT_FALSE(file_exists(dir.file("params.txt")));
    EXPECT_FALSE(file_exists(dir.file("ct_blended_mea.dat")));
  }
}

TEST(Foundation, StoreAllocationFailureEndsWithStatusOne) {
  if (built_with_address_sanitizer() || testing::built_with_thread_sanitizer())
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  scratch_dir dir;
  lay_empty_inputs(dir);
  testing::run_result r = run_icecomp({}, dir.path().string(), [] {
    struct rlimit limit = {512u << 20, 512u << 20};
    setrlimit(RLIMIT_AS, &limit);
  });
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Cannot allocate memory\nAllocation would exceed memory limit\n");
  EXPECT_FALSE(file_exists(dir.file("ct_blended_mea.dat")));
}

// A real write error (here from the file-size limit, with SIGXFSZ ignored
// so that the write fails instead of ending the process): status 2, the
// file named, and the outputs of an earlier run left as they were.
TEST(Foundation, FailedWritesEndTheRunWithStatusTwo) {
  scratch_dir dir;
  lay_empty_inputs(dir);
  write_file(dir.file("ct_blended_mea.dat"), "old");
  testing::run_result r = run_icecomp({"-y", "1,1950,1,1950"}, dir.path().string(), [] {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {kMonthRecord - 1, kMonthRecord - 1};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "byte-grid composite file\nError writing file 'ct_blended_mea.dat': File too large\n");
  EXPECT_EQ(read_file(dir.file("ct_blended_mea.dat")), "old");
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    const std::string leaf = e.path().filename().string();
    EXPECT_TRUE(leaf == "ctl_ct.txt" || leaf.starts_with("mosaic_blended.") || leaf == "ct_blended_mea.dat")
        << leaf << " is left behind";
  }
}

TEST(Foundation, MissingInputsEndTheRunBeforeAnyComposite) {
  scratch_dir dir;
  testing::run_result r = run_icecomp({"-y", "1,1950,1,1950"}, dir.path().string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "control list\nFile 'ctl_ct.txt' does not exist\n");

  write_file(dir.file("ctl_ct.txt"), "; nothing but a comment\r\n\r\n");
  r = run_icecomp({"-y", "1,1950,1,1950", "-p", "1"}, dir.path().string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "blended archive\nFile 'mosaic_blended.dat' does not exist\n");
  EXPECT_FALSE(file_exists(dir.file("ct_blended_mea.dat")));
  // A failed run leaves no run log either.
  EXPECT_FALSE(file_exists(dir.file("params.txt")));

  write_file(dir.file("mosaic_blended.dat"), "");
  r = run_icecomp({"-y", "1,1950,1,1950"}, dir.path().string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "blended archive\nFile 'mosaic_blended.src' does not exist\n");
}

TEST(Foundation, HelpAndVersion) {
  scratch_dir dir;
  for (const char* arg : {"-h", "--help"}) {
    testing::run_result r = run_icecomp({arg}, dir.path().string());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Usage: icecomp"), std::string::npos);
    EXPECT_NE(r.out.find("-varsk"), std::string::npos);
  }
  testing::run_result r = run_icecomp({"--version"}, dir.path().string());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("icecomp ", 0), 0u);
  // As the value of an option, --help is only a value.
  r = run_icecomp({"-o", "--help"}, dir.path().string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out.find("Usage"), std::string::npos);
}

}  // namespace
}  // namespace icecomp
