// The readers of icecomp-map: a month of the byte-grid files and of the
// NetCDF file, the series CSV, and the cell under a point.
#include <gtest/gtest.h>
#include <netcdf.h>

#include <cerrno>
#include <functional>

#include "base/grid.h"
#include "base/missing_code.h"
#include "map/byte_grid_reader.h"
#include "map/draw_map.h"
#include "map/netcdf_reader.h"
#include "map/series_csv.h"
#include "map_fixture.h"
#include "support/faulty_file_system.h"
#include "support/test_support.h"

namespace icecomp::map {
namespace {

using icecomp::testing::expect_fatal;
using icecomp::testing::scratch_dir;
using icecomp::testing::write_file;
using testing::kBlocks;

// The index of the cell at the centre of a block, and of the empty cell.
int block_cell(const testing::cell_block& b) { return cell_at(b.lon, b.lat); }
// Goes through cell_at like block_cell, so the tests index a month_grid by position and never by a
// hand-computed number.
int empty_cell() { return cell_at(testing::kEmptyLon, testing::kEmptyLat); }

// Cells are a quarter degree wide, with rows counted southward from 90 N and columns eastward from
// 0 E. For 75.1 E, 79.9 N the row is (90 - 79.9) / 0.25 = 40.4, cut to 40, and the column 75.1 /
// 0.25 = 300.4, cut to 300. Western longitudes wrap, so -180 becomes 180 and column 720. The
// southern edge at exactly 45.0 still belongs to the last row, 179, while 44.99 is outside.
TEST(CellAt, RowsAndColumnsFromTheCellEdges) {
  struct point {
    double lon, lat;
    int row, column;  // 0-based; -1 outside the grid
  } points[] = {
      {0.0, 90.0, 0, 0},        {0.1, 89.8, 0, 0},       {0.3, 89.7, 1, 1},
      {359.9, 45.1, 179, 1439}, {-0.1, 45.0, 179, 1439}, {-180.0, 60.1, 119, 720},
      {75.1, 79.9, 40, 300},    {10.0, 44.99, -1, -1},   {10.0, 90.01, -1, -1},
  };
  for (const point& p : points) {
    const int c = cell_at(p.lon, p.lat);
    // A point off the grid gives -1, which is no valid index, so a caller has to test for it
    // before looking into a month_grid.
    if (p.row < 0) {
      EXPECT_EQ(c, -1) << p.lon << " " << p.lat;
    } else {
      // Cells are numbered row by row: row 1, column 1 is 1 * 1440 + 1 = 1441, and row 179, column
      // 1439 is 259199, the last cell.
      EXPECT_EQ(c, p.row * kCols + p.column) << p.lon << " " << p.lat;
    }
  }
}

TEST(ByteGridReader, TheMonthByItsDateAndTheBlocksValues) {
  scratch_dir dir;
  testing::write_byte_grids(dir.file("run"));
  // The reader takes the run's path prefix, not a file name; the mean comes from the prefix with
  // _mea.dat added.
  const month_grid march =
      read_byte_grid_month(dir.file("run"), map_kind::mean, year_month{1971, 3}, missing_code());
  EXPECT_EQ(march.when, (year_month{1971, 3}));
  for (const testing::cell_block& b : kBlocks) {
    // Presence is checked apart from the value, because 0 is a valid mean and cannot mark an empty
    // cell.
    EXPECT_TRUE(march.present[block_cell(b)]);
    EXPECT_EQ(march.value[block_cell(b)], b.mean);
  }
  EXPECT_FALSE(march.present[empty_cell()]);

  const month_grid sources =
      read_byte_grid_month(dir.file("run"), map_kind::source, std::nullopt, missing_code());
  EXPECT_EQ(sources.when, (year_month{1971, 2}));  // the first month
  // February has no cell present while March has the blocks, so a reader that labelled the month
  // right but took the wrong record would fail here.
  EXPECT_EQ(std::count(sources.present.begin(), sources.present.end(), 1), 0);
}

// Empty cells hold the low byte of the run's nodata. Without the count file
// that byte decides; with it the count does, so a nodata of 0 hides no
// cell of mean 0.
TEST(ByteGridReader, EmptyCellsByNodataOrByTheCountFile) {
  {
    scratch_dir dir;
    // With nodata -9 an empty cell holds the byte 256 - 9 = 247. No count file is written, so the
    // reader has only the missing code it is given to recognise that byte.
    testing::write_byte_grids(dir.file("run"), -9, false);
    const month_grid g =
        read_byte_grid_month(dir.file("run"), map_kind::mean, year_month{1971, 3}, missing_code(-9));
    EXPECT_FALSE(g.present[empty_cell()]);
    EXPECT_TRUE(g.present[block_cell(kBlocks[0])]);
    // Read with the default 122, the empty byte 247 is taken for a value.
    const month_grid wrong =
        read_byte_grid_month(dir.file("run"), map_kind::mean, year_month{1971, 3}, missing_code());
    EXPECT_TRUE(wrong.present[empty_cell()]);
  }
  {
    scratch_dir dir;
    // Here a mean of 0 and an empty cell hold the same byte, and only the counts tell them apart.
    testing::write_byte_grids(dir.file("run"), 0, true);
    const month_grid g =
        read_byte_grid_month(dir.file("run"), map_kind::mean, year_month{1971, 3}, missing_code(0));
    EXPECT_TRUE(g.present[block_cell(kBlocks[0])]);  // mean 0 from one chart
    EXPECT_EQ(g.value[block_cell(kBlocks[0])], 0);
    EXPECT_FALSE(g.present[empty_cell()]);
  }
}

TEST(ByteGridReader, FaultsNameTheFile) {
  scratch_dir dir;
  testing::write_byte_grids(dir.file("run"));
  // The order of the rows matters: the first two need the intact two-month file, and once a later
  // row has replaced it, it is not restored. The cut record is 100 bytes longer than one record,
  // so the size check fails; the x-filled one is exactly one record long and gets as far as the
  // date.
  struct fault {
    const char* name;
    std::string bytes;  // replaces run_mea.dat; empty keeps it
    year_month month;
    const char* message;
  } faults[] = {
      {"month after the file",
       "",
       {1971, 4},
       "Month 1971-04 lies outside the file, which holds 1971-02 to 1971-03"},
      {"month before the file", "", {1970, 12}, "Month 1970-12 lies outside the file"},
      {"cut record",
       std::string(259572 + 100, '\0'),
       {1971, 2},
       "no whole number of 259572-byte month records"},
      {"no date", std::string(259572, 'x'), {1971, 2}, "not a date 15.MM.YYYY"},
  };
  for (const fault& f : faults) {
    if (!f.bytes.empty()) write_file(dir.file("run_mea.dat"), f.bytes);
    const fatal_error e =
        expect_fatal([&] { read_byte_grid_month(dir.file("run"), map_kind::mean, f.month, missing_code()); });
    EXPECT_EQ(e.status(), kExitError) << f.name;
    // The file may be named in either part of the error, so both are searched together.
    EXPECT_NE((e.where() + " " + e.message()).find("run_mea.dat"), std::string::npos) << f.name;
    EXPECT_NE(e.message().find(f.message), std::string::npos) << f.name << ": " << e.message();
  }
}

// Every call on the byte grids goes through the file system: one that fails
// ends the run naming the file; the count file is used only where the file
// system finds it.
TEST(ByteGridReader, FailingCallsNameTheFile) {
  using call = icecomp::testing::faulty_file_system::call;
  scratch_dir dir;
  testing::write_byte_grids(dir.file("run"), 0, true);
  const std::string mean = dir.file("run_mea.dat");
  struct {
    const char* name;
    // Arms one failure on the file system it is given. The 10 bytes the pread row lets through are
    // the length of a 15.MM.YYYY date.
    std::function<void(icecomp::testing::faulty_file_system&)> fault;
    std::string message;
  } const faults[] = {
      {"open", [&](auto& fs) { fs.fail_call(call::open, mean, EACCES); },
       "Permission denied trying to open file '" + mean + "'"},
      {"fstat", [&](auto& fs) { fs.fail_call(call::fstat, mean, EIO); },
       "Cannot open file '" + mean + "': Input/output error"},
      // The first record's date reads; the month's record does not.
      {"pread", [&](auto& fs) { fs.fail_read_after(mean, 10); },
       "Error reading file '" + mean + "': Input/output error"},
  };
  for (const auto& f : faults) {
    // A new file system for each row, so that a failure armed for one call cannot reach the next
    // case.
    icecomp::testing::faulty_file_system fs;
    f.fault(fs);
    const fatal_error e = expect_fatal([&] {
      read_byte_grid_month(dir.file("run"), map_kind::mean, year_month{1971, 3}, missing_code(0), fs);
    });
    EXPECT_EQ(e.status(), kExitError) << f.name;
    EXPECT_EQ(e.where(), "byte-grid composite file") << f.name;
    EXPECT_EQ(e.message(), f.message) << f.name;
  }
  // Without the count file a mean of 0 reads as the empty byte 0.
  icecomp::testing::faulty_file_system fs;
  // The count file is on disk, but stat reports it absent, so the reader falls back to comparing
  // bytes with the nodata of 0.
  fs.fail_call(call::stat, dir.file("run_num.dat"), ENOENT);
  const month_grid g =
      read_byte_grid_month(dir.file("run"), map_kind::mean, year_month{1971, 3}, missing_code(0), fs);
  EXPECT_FALSE(g.present[block_cell(kBlocks[0])]);
}

TEST(NetcdfReader, ValuesFillsAndTheFilesSourceLabels) {
  scratch_dir dir;
  testing::write_netcdf(dir.file("run.nc"));
  // Unlike the byte-grid reader, this one is given no missing code: which cells are empty follows
  // from the file alone.
  const month_grid counts = read_netcdf_month(dir.file("run.nc"), map_kind::count, year_month{1971, 3});
  const month_grid sources = read_netcdf_month(dir.file("run.nc"), map_kind::source, year_month{1971, 3});
  for (const testing::cell_block& b : kBlocks) {
    EXPECT_EQ(counts.value[block_cell(b)], b.count);
    EXPECT_EQ(sources.value[block_cell(b)], b.source);
  }
  EXPECT_FALSE(counts.present[empty_cell()]);
  EXPECT_FALSE(sources.present[empty_cell()]);
  // The lookup by at() throws for a code without a label, so a missing label fails the test too.
  EXPECT_EQ(sources.source_labels.at(40), "AARI_ice");
  EXPECT_EQ(sources.source_labels.at(5), "mixed");

  const month_grid first = read_netcdf_month(dir.file("run.nc"), map_kind::mean, std::nullopt);
  EXPECT_EQ(first.when, (year_month{1971, 2}));
  EXPECT_EQ(std::count(first.present.begin(), first.present.end(), 1), 0);
}

TEST(NetcdfReader, FaultsNameTheFile) {
  scratch_dir dir;
  testing::write_netcdf(dir.file("run.nc"));
  write_file(dir.file("text.nc"), "not a NetCDF file\n");
  // A file whose variables lack the time axis' units.
  int nc = -1;
  // Closed with nothing defined in it, this is a valid NetCDF file that opens normally and fails
  // only when ice_conc is looked up; text.nc already fails at the open.
  ASSERT_EQ(nc_create(dir.file("bare.nc").c_str(), NC_CLOBBER, &nc), NC_NOERR);
  ASSERT_EQ(nc_close(nc), NC_NOERR);
  struct fault {
    const char* file;
    year_month month;
    const char* message;
  } faults[] = {
      {"run.nc", {1972, 1}, "Month 1972-01 lies outside the file, which holds 1971-02 to 1971-03"},
      {"text.nc", {1971, 3}, "Cannot open file"},
      {"bare.nc", {1971, 3}, "No variable 'ice_conc' in the file"},
  };
  for (const fault& f : faults) {
    // Asking for the mean is what makes ice_conc the variable sought.
    const fatal_error e = expect_fatal([&] { read_netcdf_month(dir.file(f.file), map_kind::mean, f.month); });
    EXPECT_EQ(e.status(), kExitError) << f.file;
    EXPECT_NE((e.where() + " " + e.message()).find(f.file), std::string::npos) << f.file;
    EXPECT_NE(e.message().find(f.message), std::string::npos) << f.file << ": " << e.message();
  }
}

TEST(SeriesCsv, ColumnsByNameAndFaultsByLine) {
  scratch_dir dir;
  // The header has columns beyond the four that the reader requires, and they must not disturb the
  // rows.
  write_file(dir.file("s.csv"),
             "year,month,extent_km2,area_km2,observed_area_km2,observed_cells,extent_km2_AARI\n"
             "1970,1,14000000.5,12000000,20000000,1000,5\n"
             "1970,2,15000000,13000000,20000000,1000,5\n");
  const std::vector<series_month> rows = read_series_csv(dir.file("s.csv"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].when, (year_month{1970, 1}));
  // The half square kilometre shows that the fraction survives the parse.
  EXPECT_DOUBLE_EQ(rows[0].extent_km2, 14000000.5);
  EXPECT_DOUBLE_EQ(rows[1].area_km2, 13000000);

  struct fault {
    std::string text;
    const char* where;
    const char* message;
  } faults[] = {
      {"", "s.csv:1", "The file is empty"},
      {"year,month,area_km2\n1970,1,5\n", "s.csv:1", "No column 'extent_km2'"},
      {"year,month,extent_km2,area_km2\n1970,1,5\n", "s.csv:2", "The row has 3 fields, the header 4"},
      {"year,month,extent_km2,area_km2\n1970,1,5,5\n1970,2,x,5\n", "s.csv:3",
       "Field 'extent_km2' = 'x' is no number"},
      {"year,month,extent_km2,area_km2\n1970,13,5,5\n", "s.csv:2", "Field 'month' = '13' lies outside 1..12"},
      {"year,month,extent_km2,area_km2\n", "s.csv", "The file holds no month"},
  };
  for (const fault& f : faults) {
    // Each case overwrites the same file, so the expected location can name s.csv throughout.
    write_file(dir.file("s.csv"), f.text);
    const fatal_error e = expect_fatal([&] { read_series_csv(dir.file("s.csv")); });
    EXPECT_NE(e.where().find(f.where), std::string::npos) << f.text << " -> " << e.where();
    EXPECT_NE(e.message().find(f.message), std::string::npos) << f.text << " -> " << e.message();
  }
}

}  // namespace
}  // namespace icecomp::map
