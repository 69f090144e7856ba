// The NetCDF file of a run as the field's readers place and read it: GDAL
// (gdalinfo, gdallocationinfo, gdalwarp), xarray and CDO, each skipped
// where it is not installed. The run's input is one regional file over the
// whole grid with a few known cells, so every answer is known.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::file_exists;
using testing::make_record;
using testing::read_file;
using testing::run_icecomp;
using testing::run_program;
using testing::run_result;
using testing::scratch_dir;
using testing::write_file;

constexpr int kCols = 1440;
constexpr int kRows = 180;

// A cell (column i, row j, 1-based) and its two January values.
struct known_cell {
  int i, j;
  int8_t first, second;
};
// The cell under 15.1 E 70.05 N (centre 15.125 E 70.125 N): 10 and 11,
// truncated mean 10 in the byte grid, rounded mean 11 in the file.
constexpr known_cell kMixedCell{61, 80, 10, 11};
// Special values in row 50: the maximum alone (mean 75.5 rounds to 76),
// all three, and 100 with 101 (the mean stays 100).
constexpr known_cell kSpecialCells[] = {{100, 50, 101, 50}, {101, 50, 101, 101}, {102, 50, 100, 101}};
// Archive cells of row 100 (centre 65.125 N) whose raw source bytes 200,
// 128 and 255 pass through as the codes -56, -128 and -1: columns 700..702
// (centres 174.875 .. 175.375 E).
struct archive_cell {
  int i;
  uint8_t raw;
  int code;
};
constexpr int kArchiveRow = 100;
constexpr archive_cell kArchiveCells[] = {{700, 200, -56}, {701, 128, -128}, {702, 255, -1}};

bool have(const std::string& tool) {
  return run_program("/bin/sh", {"-c", "command -v " + tool}, "/").status == 0;
}

std::string python() { return file_exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

class NetcdfReaders : public ::testing::Test {
 protected:
  // January to March 1970; only January is observed.
  static void SetUpTestSuite() {
    dir_ = new scratch_dir;
    std::vector<int8_t> first(kCols * kRows, -1), second(kCols * kRows, -1);
    const auto set = [&](const known_cell& c) {
      const size_t k = static_cast<size_t>((c.j - 1) * kCols + (c.i - 1));
      first[k] = c.first;
      second[k] = c.second;
    };
    set(kMixedCell);
    for (const known_cell& c : kSpecialCells) set(c);
    // A block of 50 % between 75 and 80 N, 50 and 100 E, to be warped.
    for (int j = 41; j <= 60; ++j) {
      for (int i = 201; i <= 400; ++i) set({i, j, 50, 50});
    }
    write_file(dir_->file("ctl_ct.txt"), "r.grd 0 0 1440 180 40 1970 1970\n");
    write_file(dir_->file("r.grd"), make_record("08.01.1970", kCols, kRows, first) +
                                        make_record("22.01.1970", kCols, kRows, second));
    std::vector<int8_t> archive(kCols * 181, -1), raw(kCols * 181, 0);
    for (const archive_cell& c : kArchiveCells) {
      const size_t k = static_cast<size_t>((kArchiveRow - 1) * kCols + (c.i - 1));
      archive[k] = 30;
      raw[k] = static_cast<int8_t>(c.raw);
    }
    write_file(dir_->file("mosaic_blended.dat"), make_record("15.01.1970", kCols, 181, archive));
    write_file(dir_->file("mosaic_blended.src"), make_record("15.01.1970", kCols, 181, raw));
    const run_result r = run_icecomp({"-y", "1,1970,3,1970", "--netcdf", "out.nc", "--series", "s.csv"},
                                     dir_->path().string());
    ASSERT_EQ(r.status, 0) << r.err;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static run_result shell(const std::string& command) {
    return run_program("/bin/sh", {"-c", command}, dir_->path().string());
  }
  static scratch_dir* dir_;
};
scratch_dir* NetcdfReaders::dir_ = nullptr;

TEST_F(NetcdfReaders, GdalPlacesTheGridAndFindsACellByItsCentre) {
  if (!have("gdalinfo") || !have("gdallocationinfo"))
    GTEST_SKIP() << "GDAL's tools are not installed (gdal-bin)";
  const run_result info = shell("gdalinfo NETCDF:out.nc:ice_conc");
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("Origin = (0.000000000000000,90.000000000000000)"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Pixel Size = (0.250000000000000,-0.250000000000000)"), std::string::npos)
      << info.out;
  EXPECT_NE(info.out.find("NoData Value=255"), std::string::npos) << info.out;

  // The centre of the known cell, and a point just inside its corners.
  for (const char* point : {"15.125 70.125", "15.01 70.24", "15.24 70.01"}) {
    const run_result at =
        shell(std::string("gdallocationinfo -valonly -b 1 -wgs84 NETCDF:out.nc:ice_conc ") + point);
    ASSERT_EQ(at.status, 0) << at.err;
    EXPECT_EQ(at.out, "11\n") << point;
  }
}

TEST_F(NetcdfReaders, GdalwarpToPolarStereographicKeepsEmptyCellsEmpty) {
  if (!have("gdalwarp") || !have("gdallocationinfo"))
    GTEST_SKIP() << "GDAL's tools are not installed (gdal-bin)";
  const run_result warp = shell("gdalwarp -q -overwrite -t_srs EPSG:3413 NETCDF:out.nc:ice_conc w.tif");
  ASSERT_EQ(warp.status, 0) << warp.err;
  EXPECT_EQ(warp.err, "");  // no "Invalid latitude" or any other line
  const run_result stats = shell("gdalinfo -stats w.tif");
  ASSERT_EQ(stats.status, 0) << stats.err;
  EXPECT_NE(stats.out.find("NoData Value=255"), std::string::npos) << stats.out;
  // The highest value is the cell of 100 and 101; nothing reads above 100
  // (an empty cell read as a value would be 255), and most of the picture
  // is empty.
  EXPECT_NE(stats.out.find("STATISTICS_MAXIMUM=100\n"), std::string::npos) << stats.out;
  EXPECT_NE(stats.out.find("STATISTICS_VALID_PERCENT=0."), std::string::npos) << stats.out;
  const auto value_at = [&](const char* point) {
    return shell(std::string("gdallocationinfo -valonly -b 1 -wgs84 w.tif ") + point).out;
  };
  EXPECT_EQ(value_at("75 77.5"), "50\n");  // inside the block
  EXPECT_EQ(value_at("200 60"), "255\n");  // an empty cell: nodata
}

TEST_F(NetcdfReaders, XarrayNearestCellRoundedMeanAndStatus) {
  if (run_program("/bin/sh", {"-c", python() + " -c 'import xarray'"}, "/").status != 0)
    GTEST_SKIP() << "xarray is not installed (python3-xarray)";
  write_file(dir_->file("check.py"),
             "import xarray as xr\n"
             "ds = xr.open_dataset('out.nc')\n"
             "jan = ds.isel(time=0)\n"
             "print('nearest', int(jan.ice_conc.sel(lat=70.05, lon=15.1, method='nearest')))\n"
             "print('max', float(ds.ice_conc.max()) <= 100, float(ds.ice_conc_max.max()) <= 100)\n"
             "row = jan.isel(lat=49, lon=slice(99, 102))\n"
             "print('status', [int(v) for v in row.ice_conc_status.values])\n"
             "print('mean', [str(v) for v in row.ice_conc.values])\n"
             "print('area', float(ds.cell_area.sum()) / 1e12)\n");
  const run_result r = shell(python() + " check.py");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("nearest 11\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("max True True\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("status [4, 7, 4]\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("mean ['76.0', 'nan', '100.0']\n"), std::string::npos) << r.out;
  // The WGS 84 ellipsoid's cap north of 45 N: 75.1016e12 m^2.
  EXPECT_NE(r.out.find("area 75.1016"), std::string::npos) << r.out;

  // The byte grid keeps the truncated mean of the same cell.
  const std::string grid = read_file(dir_->file("ct_blended_mea.dat"));
  const size_t at = 12 + static_cast<size_t>(kMixedCell.j - 1) * 1442 + static_cast<size_t>(kMixedCell.i - 1);
  ASSERT_GT(grid.size(), at);
  EXPECT_EQ(grid[at], 10);
}

// The source codes as GDAL's tools read them, before and after a warp:
// empty cells are nodata, and every code, the archive's negative ones too,
// is a value of its own.
TEST_F(NetcdfReaders, GdalReadsSourceCodesAndEmptyCellsAsNodata) {
  if (!have("gdalinfo") || !have("gdallocationinfo") || !have("gdalwarp"))
    GTEST_SKIP() << "GDAL's tools are not installed (gdal-bin)";
  const run_result stats = shell("gdalinfo -stats NETCDF:out.nc:source");
  ASSERT_EQ(stats.status, 0) << stats.err;
  EXPECT_NE(stats.out.find("NoData Value=-32768"), std::string::npos) << stats.out;
  EXPECT_NE(stats.out.find("STATISTICS_MINIMUM=-128\n"), std::string::npos) << stats.out;
  EXPECT_NE(stats.out.find("STATISTICS_MAXIMUM=40\n"), std::string::npos) << stats.out;
  const run_result warp = shell("gdalwarp -q -overwrite -t_srs EPSG:3413 NETCDF:out.nc:source s.tif");
  ASSERT_EQ(warp.status, 0) << warp.err;
  const auto value_at = [&](const std::string& file, const std::string& point) {
    return shell("gdallocationinfo -valonly -b 1 -wgs84 " + file + " " + point).out;
  };
  for (const std::string file : {"NETCDF:out.nc:source", "s.tif"}) {
    EXPECT_EQ(value_at(file, "75 77.5"), "40\n") << file;     // the block
    EXPECT_EQ(value_at(file, "200 60"), "-32768\n") << file;  // an empty cell
    for (const archive_cell& c : kArchiveCells) {
      const std::string centre =
          std::to_string(0.25 * c.i - 0.125) + " " + std::to_string(90.125 - 0.25 * kArchiveRow);
      EXPECT_EQ(value_at(file, centre), std::to_string(c.code) + "\n") << file << " at " << centre;
    }
  }
  const run_result warped = shell("gdalinfo -stats s.tif");
  ASSERT_EQ(warped.status, 0) << warped.err;
  EXPECT_NE(warped.out.find("NoData Value=-32768"), std::string::npos) << warped.out;
  EXPECT_NE(warped.out.find("STATISTICS_MINIMUM=-128\n"), std::string::npos) << warped.out;
  EXPECT_NE(warped.out.find("STATISTICS_VALID_PERCENT=0."), std::string::npos) << warped.out;
}

// xarray decodes source as the codes, empty cells as NaN, and its flags
// name every code.
TEST_F(NetcdfReaders, XarrayDecodesSourceCodes) {
  if (run_program("/bin/sh", {"-c", python() + " -c 'import xarray'"}, "/").status != 0)
    GTEST_SKIP() << "xarray is not installed (python3-xarray)";
  write_file(
      dir_->file("source.py"),
      "import xarray as xr\n"
      "ds = xr.open_dataset('out.nc')\n"
      "jan = ds.source.isel(time=0)\n"
      "print('archive', [str(v) for v in jan.isel(lat=99, lon=slice(699, 702)).values])\n"
      "print('block', str(jan.isel(lat=49, lon=250).values), 'empty', str(jan.isel(lat=150, "
      "lon=800).values))\n"
      "print('february', int(ds.source.isel(time=1).count()))\n"
      "print('flags', [int(v) for v in ds.source.attrs['flag_values']], ds.source.attrs['flag_meanings'])\n");
  const run_result r = shell(python() + " source.py");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("archive ['-56.0', '-128.0', '-1.0']\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("block 40.0 empty nan\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("february 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("flags [-128, -56, -1, 40] archive_code_128 archive_code_200 archive_code_255 AARI\n"),
            std::string::npos)
      << r.out;
}

TEST_F(NetcdfReaders, CdoBoxOnCellEdgesSelectsExactlyItsCells) {
  if (!have("cdo")) GTEST_SKIP() << "cdo is not installed";
  const run_result r = shell(
      "cdo -s -f nc4 sellonlatbox,20,60,70,82 -selname,ice_conc out.nc box.nc && "
      "ncdump -h box.nc");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("lon = 160 ;"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("lat = 48 ;"), std::string::npos) << r.out;
}

// February and March saw nothing: their extent, area and per-source
// fields (AARI and the archive's three codes) are empty, the observed
// fraction 0.
TEST_F(NetcdfReaders, EmptyMonthsHaveEmptySeriesFields) {
  const std::string csv = read_file(dir_->file("s.csv"));
  EXPECT_NE(csv.find("\n1970,2,,,0.0,0,0.000000,,,,\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\n1970,3,,,0.0,0,0.000000,,,,\n"), std::string::npos) << csv;
  EXPECT_EQ(csv.find("\n1970,1,,"), std::string::npos) << csv;
}

}  // namespace
}  // namespace icecomp
