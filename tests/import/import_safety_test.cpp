// A failed import changes nothing; the control list keeps every other line.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "import_fixtures.h"

namespace icecomp::testing {
namespace {

// Runs the real importer in a scratch folder and checks that a refused or interrupted run leaves
// the folder as it was, and that a successful one rewrites the control list around the entry it
// owns. Each test builds a chart_folder, adds its own charts, and compares folder_copy snapshots
// or exact file contents after a run. The snapshot has to follow the last fixture write and
// precede the run it judges. The append tests first need a successful import, because that creates
// the regional file and the list entry holding its window.
const char* kList =
    "; regional files\r\n; name  col0 row0 ncol nrow code first last\r\naari.grd 0 0 1440 180 40 1950 "
    "2000\r\n";

// A folder with a good chart, an old regional file and a control list.
struct chart_folder {
  scratch_dir dir;
  std::string wgs84 = wgs84_wkt();
  chart_folder() {
    // The box covers 4 x 4 quarter-degree cells: column offset 10 / 0.25 = 40 and row offset (90 -
    // 71) / 0.25 = 76. The control entries expected below therefore start with 40 76 4 4.
    write_sigrid_chart(dir.file("good_20100301.shp"), wgs84,
                       {sigrid_polygon("I", "92", box_polygon(wgs84, 10, 70, 11, 71))});
    // These 9 bytes must survive a refusal, and they are also too short to append to: a 3 x 3
    // record would need 12 + 5 * 3 = 27 bytes, hence the "cut short" case.
    write_file(dir.file("cis.grd"), "old bytes");
    write_file(dir.file("ctl.txt"), kList);
  }
  // Running the importer here lets arguments be bare file names, so the expected messages contain
  // no scratch path.
  std::string cwd() const { return dir.path().string(); }
};

TEST(ImportSafety, EveryFailureNamesItsFileAndChangesNothing) {
  chart_folder f;
  const scratch_dir& dir = f.dir;
  write_file(dir.file("junk_20100301.shp"), "not a shapefile");
  polygon_layer_spec lines;
  lines.srs_wkt = f.wgs84;
  lines.field_names = {"POLY_TYPE", "CT"};
  // The attributes are valid, so the line geometry is the one reason for refusal.
  lines.features = {sigrid_polygon("I", "92", "LINESTRING (10 70, 11 71)")};
  write_polygon_layer(dir.file("lines_20100301.shp"), lines);
  polygon_layer_spec no_srs = lines;
  // Starts from the line layer but swaps in a polygon, so that only the empty reference system is
  // left to refuse.
  no_srs.srs_wkt = "";
  no_srs.features = {sigrid_polygon("I", "92", "POLYGON ((10 70, 10 71, 11 71, 11 70, 10 70))")};
  write_polygon_layer(dir.file("nosrs_20100301.shp"), no_srs);
  polygon_layer_spec no_ct = no_srs;
  // Puts the reference system back, which leaves the absent CT attribute as the single fault.
  no_ct.srs_wkt = f.wgs84;
  no_ct.field_names = {"POLY_TYPE"};
  no_ct.features = {{"POLYGON ((10 70, 10 71, 11 71, 11 70, 10 70))", {{"POLY_TYPE", "I"}}}};
  write_polygon_layer(dir.file("noct_20100301.shp"), no_ct);
  write_sigrid_chart(dir.file("undated.shp"), f.wgs84,
                     {sigrid_polygon("I", "92", box_polygon(f.wgs84, 10, 70, 11, 71))});
  write_file(dir.file("codes.txt"), "9+ 95\nten 10 percent\n");
  // Rasters that a chart may name in GDAL's syntax for a part of a file.
  raster_spec raster;
  raster.srs_wkt = f.wgs84;
  raster.transform = {0, 1, 0, 90, 0, -1};
  raster.width = 16;
  raster.height = 4;
  // 16 x 4 pixels need 64 values; the same raster is then written in both formats.
  raster.values.assign(64, 50);
  write_raster(dir.file("conc_20100301.tif"), raster);
  raster.driver = "netCDF";
  write_raster(dir.file("conc_20100301.nc"), raster);
  // One unknown code beside a known one: the strict message must count 1 polygon, not 2.
  write_sigrid_chart(dir.file("odd_20100301.shp"), f.wgs84,
                     {sigrid_polygon("I", "7x", box_polygon(f.wgs84, 10, 70, 11, 71)),
                      sigrid_polygon("I", "92", box_polygon(f.wgs84, 11, 70, 12, 71))});
  // One snapshot serves all cases, since each must leave the folder untouched. A case that does
  // change something will make the later ones fail too, so look at the first failure.
  const auto before = folder_copy(dir);

  // Case arguments are appended to these, so cases with their own --out rely on the later one
  // taking effect.
  const std::vector<std::string> base = {"--out", "cis.grd", "--code", "50", "--control", "ctl.txt"};
  struct {
    std::vector<std::string> args;
    // The whole first line of stderr: a file, a file with its line number, or an option with its
    // value. Empty skips that check.
    std::string where;
    std::string message;
  } const cases[] = {
      {{"good_20100301.shp", "junk_20100301.shp"}, "junk_20100301.shp", "cannot be opened"},
      {{"missing_20100301.shp"}, "missing_20100301.shp", "cannot be opened"},
      {{"lines_20100301.shp"}, "lines_20100301.shp", "holds no polygons"},
      {{"nosrs_20100301.shp"}, "nosrs_20100301.shp", "has no spatial reference system"},
      {{"noct_20100301.shp"}, "noct_20100301.shp", "has no attribute CT"},
      {{"good_20100301.shp", "undated.shp"}, "undated.shp", "has no date"},
      {{"--codes", "codes.txt", "--field", "CT", "good_20100301.shp"},
       "codes.txt:2",
       "Expected 'CODE VALUE'"},
      {{"--window", "0,170,10,11", "good_20100301.shp"}, "--window 0,170,10,11", "Window off the grid"},
      {{"--strict", "good_20100301.shp", "odd_20100301.shp"},
       "odd_20100301.shp",
       "1 polygon with values the code table does not know: CT '7x' (1); give --codes"},
      {{"--append", "good_20100301.shp"}, "--append", "Needs the window of cis.grd"},
      {{"--append", "--window", "0,0,3,3", "good_20100301.shp"}, "cis.grd", "cut short"},
      {{"--out", "good_20100301.shp", "good_20100301.shp"}, "", "chart"},
      // The output may not be the file of a chart named as a part of it.
      {{"--out", "conc_20100301.nc", "NETCDF:\"conc_20100301.nc\":Band1"}, "", "chart 'conc_20100301.nc'"},
      {{"--out", "conc_20100301.nc", "NETCDF:conc_20100301.nc:Band1"}, "", "chart 'conc_20100301.nc'"},
      {{"--out", "conc_20100301.tif", "GTIFF_DIR:1:conc_20100301.tif"}, "", "chart 'conc_20100301.tif'"},
      {{"--out", "conc_20100301.tif", "/vsigzip/conc_20100301.tif"}, "", "chart 'conc_20100301.tif'"},
      {{"--out", "x\ny.grd", "good_20100301.shp"}, "--out x?y.grd", "control character"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = base;
    args.insert(args.end(), c.args.begin(), c.args.end());
    const run_result r = run_import(args, f.cwd());
    EXPECT_EQ(r.status, 2) << c.where;
    if (!c.where.empty()) {
      // Without a newline, find gives npos and substr returns all of stderr, so a one-line message
      // is compared whole.
      EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.where) << r.err;
    }
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(changes(before, folder_copy(dir)), "") << c.where;
  }
}

TEST(ImportSafety, ControlListRewrittenKeepingItsCommentsAndAppend) {
  chart_folder f;
  const scratch_dir& dir = f.dir;
  std::remove(dir.file("cis.grd").c_str());
  // Two charts of the same date and a later one.
  write_sigrid_chart(dir.file("b_20100301.shp"), f.wgs84,
                     {sigrid_polygon("I", "50", box_polygon(f.wgs84, 10, 70, 11, 71))});
  // Open water over the eastern half only. Alone it would give the window 42 76 2 4, which is how
  // the test can tell that appending kept 40 76 4 4.
  write_sigrid_chart(dir.file("c_20110315.shp"), f.wgs84,
                     {sigrid_polygon("W", "", box_polygon(f.wgs84, 10.5, 70, 11, 71))});

  run_result r =
      run_import({"--out", "cis.grd", "--code", "50", "--control", "ctl.txt", "good_20100301.shp"}, f.cwd());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(dir.file("ctl.txt")), std::string(kList) + "'cis.grd' 40 76 4 4 50 2010 2010\r\n");

  // Appending keeps the window (the later chart alone would make a smaller
  // one) and replaces the line in place.
  r = run_import({"--out", "cis.grd", "--code", "50", "--control", "ctl.txt", "--append", "c_20110315.shp",
                  "b_20100301.shp"},
                 f.cwd());
  ASSERT_EQ(r.status, 0) << r.err;
  // Only the last year moves, from 2010 to 2011; a second cis.grd line would fail this comparison.
  EXPECT_EQ(read_file(dir.file("ctl.txt")), std::string(kList) + "'cis.grd' 40 76 4 4 50 2010 2011\r\n");
  const std::string grd = read_file(dir.file("cis.grd"));
  // A 10-character date and 2 more bytes, then four rows of 4 cells and 2 bytes each: 36 bytes.
  const size_t record = 12 + 6 * 4;
  ASSERT_EQ(grd.size(), 3 * record);
  EXPECT_EQ(grd.substr(0, 10), "01.03.2010");
  // The 2011 chart was named first on the command line, yet its record comes last: the records go
  // by date.
  EXPECT_EQ(grd.substr(record, 10), "01.03.2010");
  EXPECT_EQ(grd.substr(2 * record, 10), "15.03.2011");
  EXPECT_EQ(record_cell(grd, 40, 76, 4, 41, 77), 100);                                  // the first import
  EXPECT_EQ(record_cell(std::string_view(grd).substr(record), 40, 76, 4, 41, 77), 50);  // same date, kept
  // record_cell counts cells from 1, so column 41 is 10 to 10.25 E, west of the water polygon and
  // without observation. Column 43 starts at 10.5 E and holds 0.
  EXPECT_EQ(record_cell(std::string_view(grd).substr(2 * record), 40, 76, 4, 41, 77), -1);
  EXPECT_EQ(record_cell(std::string_view(grd).substr(2 * record), 40, 76, 4, 43, 77), 0);

  // A list icecomp refuses is refused with icecomp's message, unchanged.
  write_file(dir.file("bad.txt"), "; x\naari.grd 1440 0 1 1 40 2000 2000\n");
  r = run_import({"--out", "new.grd", "--code", "50", "--control", "bad.txt", "good_20100301.shp"}, f.cwd());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "bad.txt:2\nField 'col0' = 1440 lies outside 0..1439\n");
  EXPECT_EQ(read_file(dir.file("bad.txt")), "; x\naari.grd 1440 0 1 1 40 2000 2000\n");

  // A list at 20 entries takes no 21st.
  std::string full;
  // new.grd is not among these names, so it would need an entry of its own, the 21st.
  for (int k = 0; k < 20; ++k) full += "f" + std::to_string(k) + ".grd 0 0 1 1 40 2000 2000\n";
  write_file(dir.file("full.txt"), full);
  r = run_import({"--out", "new.grd", "--code", "50", "--control", "full.txt", "good_20100301.shp"}, f.cwd());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("20 entries"), std::string::npos) << r.err;
  EXPECT_FALSE(file_exists(dir.file("new.grd")));
}

TEST(ImportSafety, InterruptedImportChangesNothing) {
  chart_folder f;
  std::vector<std::string> args = {"--out", "cis.grd", "--code", "50", "--control", "ctl.txt"};
  // Enough charts that the import is still reading them when its
  // temporaries have appeared.
  for (int day = 1; day <= 16; ++day) {
    // The padding keeps the date at eight digits: day 5 gives c_20100305.shp.
    const std::string name = "c_201003" + std::string(day < 10 ? "0" : "") + std::to_string(day) + ".shp";
    write_sigrid_chart(f.dir.file(name), f.wgs84,
                       {sigrid_polygon("I", "92", box_polygon(f.wgs84, 10, 70, 11, 71))});
    args.push_back(name);
  }
  const auto before = folder_copy(f.dir);
  background_run import(ICECOMP_IMPORT_EXE, args, f.cwd());
  // rfind with position 0 matches only at the start of the name, so this is a prefix test.
  auto has_temporary = [&] {
    for (const auto& entry : std::filesystem::directory_iterator(f.dir.path()))
      if (entry.path().filename().string().rfind(".icecomp-", 0) == 0) return true;
    return false;
  };
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!has_temporary() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Looks again, because the loop also ends at the deadline. It fails too if the temporary has
  // already gone, when the signal would come too late to test anything.
  ASSERT_TRUE(has_temporary()) << "no temporary appeared";
  kill(import.pid(), SIGTERM);
  // Waits for the process to end before the folder is compared, as it may still be removing its
  // temporaries.
  const run_result r = import.finish(std::chrono::seconds(30));
  EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
  EXPECT_EQ(r.err, "icecomp-import: interrupted by SIGTERM; no output file was changed\n");
  EXPECT_EQ(changes(before, folder_copy(f.dir)), "");
}

// --append keeps the window of the file's control entry: another one given
// by hand is refused before anything is read or written, the same one is
// taken.
TEST(ImportSafety, AppendRefusesAWindowOtherThanTheListedOne) {
  chart_folder f;
  const scratch_dir& dir = f.dir;
  std::remove(dir.file("cis.grd").c_str());
  run_result r =
      run_import({"--out", "cis.grd", "--code", "50", "--control", "ctl.txt", "good_20100301.shp"}, f.cwd());
  ASSERT_EQ(r.status, 0) << r.err;
  // Fatal, because the refusals below are about exactly this listed window.
  ASSERT_EQ(read_file(dir.file("ctl.txt")), std::string(kList) + "'cis.grd' 40 76 4 4 50 2010 2010\r\n");
  write_sigrid_chart(dir.file("next_20100308.shp"), f.wgs84,
                     {sigrid_polygon("I", "50", box_polygon(f.wgs84, 10, 70, 11, 71))});
  const auto before = folder_copy(dir);

  // Ends in --window, so the window value must be the first argument added.
  const std::vector<std::string> append = {"--out",     "cis.grd", "--code",   "50",
                                           "--control", "ctl.txt", "--append", "--window"};
  // The same size one cell further east, and a larger one.
  for (const char* window : {"41,76,4,4", "40,76,5,4"}) {
    std::vector<std::string> args = append;
    args.insert(args.end(), {window, "next_20100308.shp"});
    r = run_import(args, f.cwd());
    EXPECT_EQ(r.status, 2) << window;
    EXPECT_EQ(r.err,
              std::string("--window ") + window +
                  "\nDiffers from the window 40,76,4,4 of cis.grd in ctl.txt; --append keeps the file's "
                  "window\n");
    EXPECT_EQ(changes(before, folder_copy(dir)), "") << window;
  }
  std::vector<std::string> args = append;
  args.insert(args.end(), {"40,76,4,4", "next_20100308.shp"});
  r = run_import(args, f.cwd());
  ASSERT_EQ(r.status, 0) << r.err;
  // Two records of 36 bytes, 72 in all: the matching window was accepted and the new chart added
  // after the first.
  EXPECT_EQ(read_file(dir.file("cis.grd")).size(), 2 * (12u + 6u * 4u));
}

}  // namespace
}  // namespace icecomp::testing
