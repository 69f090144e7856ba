// Two overlapping regional files and a small archive through the real
// executable, read back from the byte-grid files; then a byte-grid file
// read again as a regional file.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::make_record;
using testing::read_file;
using testing::run_icecomp;
using testing::scratch_dir;
using testing::write_file;

constexpr size_t kMonthRecord = 12 + 180 * 1442;

// Byte of column i, row j (1-based) in month record k of a byte-grid file.
int cell(const std::string& grid, int k, int i, int j) {
  return static_cast<signed char>(grid[k * kMonthRecord + 12 + static_cast<size_t>(j - 1) * 1442 + (i - 1)]);
}

std::string archive_record(const std::string& date, int8_t value) {
  return make_record(date, 1440, 181, std::vector<int8_t>(1440 * 181, value));
}

TEST(Composite, OverlappingFilesAndTheArchive) {
  scratch_dir dir;
  const std::string d = dir.path().string();
  // a.grd, code 40: a 4 x 2 window at col0 1438, so file columns 3 and 4
  // wrap to composite columns 1 and 2. 130 reads -126 signed: no observation.
  const int8_t n130 = static_cast<int8_t>(130);
  write_file(dir.file("a.grd"), make_record("15.03.1950", 4, 2, {30, 105, n130, 0, 50, 50, 50, 50}) +
                                    make_record("22.03.1950", 4, 2, {31, 0, 20, 100, -1, 122, 101, 60}) +
                                    make_record("01.04.1951", 4, 2, {9, 9, 9, 9, 9, 9, 9, 9}));
  // b.grd, code 50: a 2 x 2 window one row down, over composite columns 1-2.
  write_file(dir.file("b.grd"), make_record("10.03.1950", 2, 2, {70, 80, 90, 95}));
  write_file(dir.file("ctl_ct.txt"),
             "; two overlapping windows\r\n"
             "a.grd 1438 0 4 2 40 1950 1950\r\n"
             "b.grd,0,1,2,2,50,1900,2000\r\n");
  // The archive: 40 everywhere from AARI (raw 120), except an excluded cell
  // (raw 60) and a CIS cell (raw 110); a 1972 record is past the cut.
  std::vector<int8_t> sources(1440 * 181, 120);
  sources[2] = 60;
  sources[3] = 110;
  write_file(dir.file("mosaic_blended.dat"),
             archive_record("15.03.1950", 40) + archive_record("15.03.1972", 77));
  write_file(dir.file("mosaic_blended.src"),
             make_record("15.03.1950", 1440, 181, sources) + make_record("15.03.1972", 1440, 181, sources));

  testing::run_result r = run_icecomp({"-p", "1", "-y", "1,1950,12,1950"}, d);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "\r\na.grd 1950-03-15\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b"
            "a.grd 1950-03-22\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b"
            "\r\nb.grd 1950-03-10\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b"
            "\r\nmosaic_blended.dat 1950-03-15" +
                std::string(29, '\b'));

  const std::string mea = read_file(dir.file("ct_blended_mea.dat"));
  const std::string num = read_file(dir.file("ct_blended_num.dat"));
  const std::string max = read_file(dir.file("ct_blended_max.dat"));
  const std::string min = read_file(dir.file("ct_blended_min.dat"));
  const std::string src = read_file(dir.file("ct_blended_src.dat"));
  struct expectation {
    int i, j;
    int mea, num, max, min, src;
  } cells[] = {
      {1439, 1, 30, 2, 31, 30, 40},   // 30 + 31, truncated mean
      {1440, 1, 50, 2, 101, 0, 40},   // 105 taken as 101, and 0
      {1, 1, 20, 1, 20, 20, 40},      // 130 is no observation
      {2, 1, 50, 2, 100, 0, 40},      // 0 and 100
      {1439, 2, 50, 1, 50, 50, 40},   // -1 is no observation
      {1440, 2, 50, 1, 50, 50, 40},   // 122 (nodata) is no observation
      {1, 2, 73, 3, 101, 50, 5},      // 50, 101 from a.grd, 70 from b.grd: mixed
      {2, 2, 63, 3, 80, 50, 5},       // 50, 60, 80
      {1, 3, 90, 1, 90, 90, 50},      // b.grd alone
      {3, 1, 122, 0, 122, 122, 122},  // excluded archive source: empty
      {4, 1, 40, 1, 40, 40, 50},      // archive, CIS
      {700, 100, 40, 1, 40, 40, 40},  // archive, AARI
  };
  for (const expectation& e : cells) {
    SCOPED_TRACE("column " + std::to_string(e.i) + " row " + std::to_string(e.j));
    EXPECT_EQ(cell(mea, 2, e.i, e.j), e.mea);
    EXPECT_EQ(cell(num, 2, e.i, e.j), e.num);
    EXPECT_EQ(cell(max, 2, e.i, e.j), e.max);
    EXPECT_EQ(cell(min, 2, e.i, e.j), e.min);
    EXPECT_EQ(cell(src, 2, e.i, e.j), e.src);
  }
  // April 1950 (the 1951 record is outside the period) is empty.
  EXPECT_EQ(cell(num, 3, 1439, 1), 0);
  EXPECT_EQ(cell(mea, 3, 1439, 1), 122);

  // AARI: 13 regional observations and every archive cell but the ten
  // regional cells, the excluded one and the CIS one; CIS: 4 + 1.
  const std::string log = read_file(dir.file("params.txt"));
  EXPECT_NE(log.find("\r\na.grd 1438    0    4    2   40 1950 1950\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\n  Grids from " + std::string(19, ' ') + "a.grd :     2\r\n"), std::string::npos);
  EXPECT_NE(log.find("\r\n     1950;   259201;        5;"), std::string::npos) << log.substr(0, 2000);

  // The mean file read back as a regional file rebuilds the same means: every
  // cell of March once, the empty ones (122) not at all.
  scratch_dir again;
  std::filesystem::copy_file(dir.file("ct_blended_mea.dat"), again.file("first_mea.dat"));
  write_file(again.file("ctl_ct.txt"), "first_mea.dat 0 0 1440 180 10 1950 1950\r\n");
  write_file(again.file("mosaic_blended.dat"), "");
  write_file(again.file("mosaic_blended.src"), "");
  r = run_icecomp({"-y", "1,1950,12,1950"}, again.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(again.file("ct_blended_mea.dat")), mea);
  const std::string num2 = read_file(again.file("ct_blended_num.dat"));
  EXPECT_EQ(cell(num2, 2, 1439, 1), 1);
  EXPECT_EQ(cell(num2, 2, 3, 1), 0);
  EXPECT_EQ(cell(num2, 0, 1, 1), 0);
}

}  // namespace
}  // namespace icecomp
