// What a chart may make the importer read: only the files named and their
// side files, no network, no inline code, unless --allow-references; and a
// chart that GDAL cannot read to its end ends the import.
#include <gtest/gtest.h>
#include <netcdf.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "gdal_fixtures/hdf5_fixtures.h"
#include "import_fixtures.h"
#include "support/silent_server.h"

namespace icecomp::testing {
namespace {

// A VRT of 16 × 4 bytes in longitude and latitude (0..16 E, 86..90 N),
// read raw from `source`.
std::string raw_vrt(const std::string& source) {
  // Pixel (x, y) sits at byte 16 * y + x of `source`, so the file needs 64 bytes and no header.
  // With relativetoVRT at 0 the path is taken as it stands, not from the VRT's own folder.
  return "<VRTDataset rasterXSize=\"16\" rasterYSize=\"4\">\n"
         "  <SRS>EPSG:4326</SRS>\n"
         "  <GeoTransform>0, 1, 0, 90, 0, -1</GeoTransform>\n"
         "  <VRTRasterBand dataType=\"Byte\" band=\"1\" subClass=\"VRTRawRasterBand\">\n"
         "    <SourceFilename relativetoVRT=\"0\">" +
         source +
         "</SourceFilename>\n"
         "    <ImageOffset>0</ImageOffset><PixelOffset>1</PixelOffset><LineOffset>16</LineOffset>\n"
         "  </VRTRasterBand>\n"
         "</VRTDataset>\n";
}

// A VRT of the same place whose band `source` names as a whole data set.
std::string source_vrt(const std::string& source) {
  // Unlike the raw band, a SimpleSource is opened by GDAL as a data set, so `source` may also be a
  // /vsicurl/ path.
  return "<VRTDataset rasterXSize=\"16\" rasterYSize=\"4\">\n"
         "  <SRS>EPSG:4326</SRS>\n"
         "  <GeoTransform>0, 1, 0, 90, 0, -1</GeoTransform>\n"
         "  <VRTRasterBand dataType=\"Byte\" band=\"1\">\n"
         "    <SimpleSource><SourceFilename relativeToVRT=\"0\">" +
         source +
         "</SourceFilename><SourceBand>1</SourceBand></SimpleSource>\n"
         "  </VRTRasterBand>\n"
         "</VRTDataset>\n";
}

// A VRT whose pixels Python computes; the Python creates `marker`.
std::string python_vrt(const std::string& marker) {
  return "<VRTDataset rasterXSize=\"16\" rasterYSize=\"4\">\n"
         "  <SRS>EPSG:4326</SRS>\n"
         "  <GeoTransform>0, 1, 0, 90, 0, -1</GeoTransform>\n"
         "  <VRTRasterBand dataType=\"Byte\" band=\"1\" subClass=\"VRTDerivedRasterBand\">\n" +
         python_pixel_function(marker, 50) +
         "  </VRTRasterBand>\n"
         "</VRTDataset>\n";
}

// An OGR VRT of the polygons of a shapefile elsewhere.
std::string ogr_vrt(const std::string& shapefile) {
  // GDAL names a shapefile's layer after the file, so SrcLayer fits only a `shapefile` called
  // chart.shp.
  return "<OGRVRTDataSource>\n"
         "  <OGRVRTLayer name=\"chart\">\n"
         "    <SrcDataSource>" +
         shapefile +
         "</SrcDataSource>\n"
         "    <SrcLayer>chart</SrcLayer>\n"
         "  </OGRVRTLayer>\n"
         "</OGRVRTDataSource>\n";
}

// Three ice boxes on cell edges, one degree apart.
void write_three_box_chart(const std::string& path) {
  const std::string wgs84 = wgs84_wkt();
  // On the quarter-degree grid the boxes take columns 41..44, 81..84 and 121..124, all in rows
  // 77..80, since (90 - 71) * 4 = 76 rows lie north of them.
  write_sigrid_chart(path, wgs84,
                     {sigrid_polygon("I", "92", box_polygon(wgs84, 10, 70, 11, 71)),
                      sigrid_polygon("I", "50", box_polygon(wgs84, 20, 70, 21, 71)),
                      sigrid_polygon("W", "98", box_polygon(wgs84, 30, 70, 31, 71))});
}

void cut(const std::string& path, std::uintmax_t bytes) {
  // `bytes` may not exceed the file's size: the subtraction is unsigned and would wrap to a huge
  // length.
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - bytes);
}

const char* kList = "; regional files\naari.grd 0 0 1440 180 40 1950 2000\n";

// Programs run with `dir` as working directory, so charts and output go by bare names. Whatever a
// chart refers to lies in `other` or on `server`, where an access can be told apart from reading
// the chart itself.
struct import_folder {
  scratch_dir dir;    // the charts, the output and the control list
  scratch_dir other;  // files no chart names on the command line
  silent_server server;
  import_folder() {
    // An earlier output that is no valid grid file: a failed import has to leave exactly these
    // bytes.
    write_file(dir.file("cis.grd"), "old bytes");
    write_file(dir.file("ctl.txt"), kList);
  }
  std::string cwd() const { return dir.path().string(); }
};

TEST(ImportReferences, ChartsThatReadOtherFilesOrTheNetworkOrAreCutShortAreRefusedAtOnce) {
  import_folder f;
  const scratch_dir& dir = f.dir;
  // Exactly the 16 × 4 bytes that raw_vrt asks for, each a plausible 50 %, so the chart would
  // import if the reference were followed.
  write_file(f.other.file("secret.bin"), std::string(64, char(50)));
  write_three_box_chart(f.other.file("chart.shp"));
  write_file(dir.file("raw_20100301.vrt"), raw_vrt(f.other.file("secret.bin")));
  write_file(dir.file("passwd_20100301.vrt"), raw_vrt("/etc/passwd"));
  write_file(dir.file("url_20100301.vrt"), source_vrt("/vsicurl/" + f.server.url("x.tif")));
  write_file(dir.file("ogr_20100301.vrt"), ogr_vrt(f.other.file("chart.shp")));
  write_file(dir.file("python_20100301.vrt"), python_vrt(f.other.file("marker")));
  // Formats GDAL reads that are not chart formats: KML, an Erdas Imagine raster.
  polygon_layer_spec kml;
  kml.driver = "KML";
  kml.srs_wkt = wgs84_wkt();
  kml.field_names = {"POLY_TYPE", "CT"};
  // A polygon with valid codes, so the format is the one reason left to refuse the file.
  kml.features = {sigrid_polygon("I", "92", box_polygon(kml.srs_wkt, 10, 70, 11, 71))};
  write_polygon_layer(dir.file("kml_20100301.kml"), kml);
  raster_spec hfa;
  hfa.driver = "HFA";
  hfa.srs_wkt = wgs84_wkt();
  // GDAL's order: west edge, cell width, 0, north edge, 0, negative cell height. With 16 × 4 cells
  // this gives 0..16 E, 86..90 N.
  hfa.transform = {0, 1, 0, 90, 0, -1};
  hfa.width = 16;
  hfa.height = 4;
  hfa.values.assign(64, 50);
  write_raster(dir.file("hfa_20100301.img"), hfa);
  // A GeoTIFF whose .aux.xml side file takes its overviews from a file
  // elsewhere.
  raster_spec tiff = hfa;
  tiff.driver = "GTiff";
  write_raster(dir.file("ovr_20100301.tif"), tiff);
  // Half the cells at twice the size cover the same area (8 * 2 = 16 degrees, 2 * 2 = 4), as an
  // overview of the first raster would. The value 7 differs from the chart's own 50.
  tiff.width = 8;
  tiff.height = 2;
  tiff.transform = {0, 2, 0, 90, 0, -2};
  tiff.values.assign(16, 7);
  write_raster(f.other.file("secret.tif"), tiff);
  write_file(dir.file("ovr_20100301.tif.aux.xml"),
             "<PAMDataset><Metadata domain=\"OVERVIEWS\"><MDI key=\"OVERVIEW_FILE\">" +
                 f.other.file("secret.tif") + "</MDI></Metadata></PAMDataset>\n");
  // A NetCDF-4 chart whose variable keeps its values in a file elsewhere.
  write_chart_with_external_values(dir.file("ext_20100301.nc"), f.other.file("secret.bin"));
  // Shapefiles cut short: the last polygon's bytes, the last record's.
  write_three_box_chart(dir.file("shp_20100301.shp"));
  // A closed box ends in at least five points of 16 bytes, so 40 bytes cut into the last polygon's
  // points, while the .dbf still holds all three records.
  cut(dir.file("shp_20100301.shp"), 40);
  write_three_box_chart(dir.file("dbf_20100301.shp"));
  // The chart is named by its .shp, which stays whole here; the damage is in the side file that
  // carries the codes.
  cut(dir.file("dbf_20100301.dbf"), 10);
  // Taken once all charts are written, so that any later difference comes from the importer. One
  // copy serves all cases, because none of them may change the folder.
  const auto before = folder_copy(dir);

  // These two texts are also compared as a whole further down to decide which cases must mention
  // --allow-references. A case that spells out its own message, like the OGR one, is not held to
  // that.
  const std::string vrt_refused = "is a Virtual Raster (VRT), which reads the files or URLs named inside it";
  const std::string network = "names a network location, which is not read";
  const std::string external =
      "reads other files (its variable /ice takes its values from " + f.other.file("secret.bin") + ")";
  // `chart` is passed as the last argument and must come back unchanged as the first line of the
  // error output. It may be a file name, a GDAL path or a subdataset name.
  struct {
    std::string chart;
    std::string message;
  } const cases[] = {
      {"raw_20100301.vrt", vrt_refused},
      {"passwd_20100301.vrt", vrt_refused},
      {"url_20100301.vrt", vrt_refused},
      {"python_20100301.vrt", vrt_refused},
      {"ogr_20100301.vrt", "(OGR_VRT), which reads the files or URLs named inside it"},
      {"/vsicurl/" + f.server.url("x.tif"), network},
      {f.server.url("chart.geojson"), network},
      {"/vsizip//vsicurl/" + f.server.url("charts.zip") + "/a_20100301.shp", network},
      {"NETCDF:\"" + f.server.url("conc.nc") + "\":ice_conc", network},
      {"HDF5:\"" + f.server.url("conc.h5") + "\"://ice_conc", network},
      {"/vsisparse/" + dir.file("raw_20100301.vrt"), "made of pieces of other files"},
      {"kml_20100301.kml", "(KML), not one of the formats read"},
      {"hfa_20100301.img", "(HFA), not one of the formats read"},
      {"ovr_20100301.tif", "reads " + f.other.file("secret.tif") + ", a file other than the one named"},
      {"ext_20100301.nc", external},
      {"NETCDF:\"ext_20100301.nc\":ice", external},
      {"NETCDF:ext_20100301.nc:ice", external},
      {"shp_20100301.shp", "cannot be read to its end"},
      {"dbf_20100301.shp", "cannot be read to its end"},
  };
  for (const auto& c : cases) {
    // The date is given because names such as the URL of x.tif carry none. GDAL is told to permit
    // Python, so the Python chart's refusal cannot be put down to GDAL's own setting.
    background_run run(
        ICECOMP_IMPORT_EXE,
        {"--out", "cis.grd", "--code", "50", "--control", "ctl.txt", "--date", "2010-03-01", c.chart},
        f.cwd(), [] { setenv("GDAL_VRT_ENABLE_PYTHON", "YES", 1); });
    const auto start = std::chrono::steady_clock::now();
    const run_result r = run.finish(std::chrono::seconds(20));
    // The server does not answer, so an attempted fetch would show as a long wait; the bound is
    // well below the 20 seconds given to finish.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.chart;
    EXPECT_EQ(r.status, 2) << c.chart;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.chart) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    if (c.message == vrt_refused || c.message == network) {
      EXPECT_NE(r.err.find("--allow-references"), std::string::npos) << r.err;
    }
    // Compares the whole folder, so it covers the old cis.grd, the control list, the charts and
    // any stray new file.
    EXPECT_EQ(changes(before, folder_copy(dir)), "") << c.chart;
  }
  // The marker would appear in `other`, which the folder comparison does not cover.
  EXPECT_FALSE(file_exists(f.other.file("marker")));
  EXPECT_FALSE(f.server.contacted());
}

// GeoJSON's old linked CRS names a URL that GDAL fetches while it opens the
// file: the fetch is refused at once, and the chart keeps GeoJSON's own
// longitude and latitude.
TEST(ImportReferences, AGeojsonCrsLinkIsNotFetched) {
  import_folder f;
  write_file(f.dir.file("link_20100301.geojson"),
             "{\"type\": \"FeatureCollection\", \"crs\": {\"type\": \"link\", \"properties\": {\"href\": \"" +
                 f.server.url("crs.wkt") +
                 "\", \"type\": \"ogcwkt\"}}, \"features\": [{\"type\": \"Feature\", \"properties\": "
                 "{\"POLY_TYPE\": \"I\", \"CT\": \"92\"}, \"geometry\": {\"type\": \"Polygon\", "
                 "\"coordinates\": [[[10, 70], [11, 70], [11, 71], [10, 71], [10, 70]]]}}]}\n");
  // Neither --date nor --allow-references is given: the name carries the date, and the refused
  // link must not fail the chart.
  background_run run(ICECOMP_IMPORT_EXE, {"--out", "link.grd", "--code", "50", "link_20100301.geojson"},
                     f.cwd());
  const auto start = std::chrono::steady_clock::now();
  const run_result r = run.finish(std::chrono::seconds(30));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(r.status, 0) << r.err;
  // 10 E is 40 columns from 0 E, 71 N is 76 rows from the pole, and one degree is 4 cells, so this
  // window shows the coordinates were read as degrees.
  EXPECT_NE(r.out.find("window 40,76,4,4"), std::string::npos) << r.out;
  EXPECT_FALSE(f.server.contacted());
}

TEST(ImportReferences, AllowedReferencesAreReadButInlinePythonNeverRuns) {
  import_folder f;
  write_file(f.other.file("secret.bin"), std::string(64, char(50)));
  write_file(f.dir.file("raw_20100301.vrt"), raw_vrt(f.other.file("secret.bin")));
  write_three_box_chart(f.other.file("chart.shp"));
  write_file(f.dir.file("ogr_20100301.vrt"), ogr_vrt(f.other.file("chart.shp")));
  write_file(f.dir.file("python_20100301.vrt"), python_vrt(f.other.file("marker")));
  // Used for all three runs, so the Python chart differs from the two accepted ones by its
  // content, not by its environment.
  const auto python_on = [] { setenv("GDAL_VRT_ENABLE_PYTHON", "YES", 1); };

  run_result r = run_program(ICECOMP_IMPORT_EXE,
                             {"--out", "raw.grd", "--code", "50", "--allow-references", "raw_20100301.vrt"},
                             f.cwd(), python_on);
  ASSERT_EQ(r.status, 0) << r.err;
  // 0..16 E, 86..90 N: columns 1..64, rows 1..16, all 50 %.
  const std::string raw = read_file(f.dir.file("raw.grd"));
  EXPECT_NE(r.out.find("window 0,0,64,16"), std::string::npos) << r.out;
  // The first and the last cell of the window; a shifted or shortened read of the raw bytes would
  // show at one of them.
  EXPECT_EQ(record_cell(raw, 0, 0, 64, 1, 1), 50);
  EXPECT_EQ(record_cell(raw, 0, 0, 64, 64, 16), 50);

  r = run_program(ICECOMP_IMPORT_EXE,
                  {"--out", "ogr.grd", "--code", "50", "--allow-references", "ogr_20100301.vrt"}, f.cwd(),
                  python_on);
  ASSERT_EQ(r.status, 0) << r.err;
  // The first box, 10..11 E at 70..71 N: column 41, row 77 of the grid.
  const std::string ogr = read_file(f.dir.file("ogr.grd"));
  // The window spans all three boxes: 10 E to 31 E is 21 * 4 = 84 columns. The water box counts as
  // observed and so sets the eastern end.
  EXPECT_NE(r.out.find("window 40,76,84,4"), std::string::npos) << r.out;
  EXPECT_EQ(record_cell(ogr, 40, 76, 84, 41, 77), 100);

  // Taken only now, so that raw.grd and ogr.grd from the runs above do not count as changes.
  const auto before = folder_copy(f.dir);
  r = run_program(ICECOMP_IMPORT_EXE,
                  {"--out", "cis.grd", "--code", "50", "--control", "ctl.txt", "--allow-references",
                   "python_20100301.vrt"},
                  f.cwd(), python_on);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "python_20100301.vrt") << r.err;
  EXPECT_NE(r.err.find("Python"), std::string::npos) << r.err;
  EXPECT_FALSE(file_exists(f.other.file("marker")));
  EXPECT_EQ(changes(before, folder_copy(f.dir)), "");
}

// With references allowed the network is read, within time limits: a
// server that never answers ends the import (the limits shortened here by
// the environment, which GDAL's settings take from).
TEST(ImportReferences, AllowedNetworkReadsEndOnASilentServer) {
  import_folder f;
  write_file(f.dir.file("url_20100301.vrt"), source_vrt("/vsicurl/" + f.server.url("x.tif")));
  const auto before = folder_copy(f.dir);
  background_run run(
      ICECOMP_IMPORT_EXE,
      {"--out", "cis.grd", "--code", "50", "--control", "ctl.txt", "--allow-references", "url_20100301.vrt"},
      f.cwd(), [] { setenv("GDAL_HTTP_LOW_SPEED_TIME", "1", 1); });
  const run_result r = run.finish(std::chrono::seconds(30));
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "url_20100301.vrt") << r.err;
  // Shows that the import failed on the network read itself and not on a refusal of the reference
  // beforehand.
  EXPECT_TRUE(f.server.contacted());
  EXPECT_EQ(changes(before, folder_copy(f.dir)), "");
}

// A failed ASSERT returns from this function only, so the caller runs on to its next call. The
// test therefore wraps write_two_variables in ASSERT_NO_FATAL_FAILURE.
void check(int status) { ASSERT_EQ(status, NC_NOERR) << nc_strerror(status); }

// Two concentration variables a (30 %) and b (70 %) on 1-degree cells of
// longitude and latitude, 0..8 E, 86..90 N.
void write_two_variables(const std::string& path) {
  int nc = 0, dims[2], lat_var, lon_var, crs_var, a_var, b_var;
  check(nc_create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &nc));
  check(nc_def_dim(nc, "lat", 4, &dims[0]));
  check(nc_def_dim(nc, "lon", 8, &dims[1]));
  // A variable with the name of its one dimension is that dimension's coordinate variable, which
  // is where the georeferencing comes from.
  check(nc_def_var(nc, "lat", NC_DOUBLE, 1, &dims[0], &lat_var));
  // The number is the text's length without a closing zero and must change with the text, here and
  // in the calls below.
  check(nc_put_att_text(nc, lat_var, "units", 13, "degrees_north"));
  check(nc_def_var(nc, "lon", NC_DOUBLE, 1, &dims[1], &lon_var));
  check(nc_put_att_text(nc, lon_var, "units", 12, "degrees_east"));
  // A variable without dimensions that serves to carry the projection attributes; a and b point to
  // it through grid_mapping.
  check(nc_def_var(nc, "crs", NC_INT, 0, nullptr, &crs_var));
  check(nc_put_att_text(nc, crs_var, "grid_mapping_name", 18, "latitude_longitude"));
  // Pairs each name with the address of its id, so the loop fills a_var and b_var for the writes
  // below.
  for (const auto& [name, var] : {std::pair{"a", &a_var}, std::pair{"b", &b_var}}) {
    check(nc_def_var(nc, name, NC_UBYTE, 2, dims, var));
    check(nc_put_att_text(nc, *var, "units", 1, "%"));
    check(nc_put_att_text(nc, *var, "grid_mapping", 3, "crs"));
  }
  check(nc_enddef(nc));
  // Cell centres, north first: 89.5 stands for 89..90 N, so the outer edges are 90 and 86 N, and 0
  // and 8 E for the longitudes.
  const double lat[] = {89.5, 88.5, 87.5, 86.5};
  const double lon[] = {0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5};
  check(nc_put_var_double(nc, lat_var, lat));
  check(nc_put_var_double(nc, lon_var, lon));
  // One value for each of the 4 * 8 cells.
  const std::vector<unsigned char> a(32, 30), b(32, 70);
  check(nc_put_var_uchar(nc, a_var, a.data()));
  check(nc_put_var_uchar(nc, b_var, b.data()));
  // The file must be closed before the importer, a separate process, opens it.
  check(nc_close(nc));
}

TEST(ImportReferences, NetcdfVariablesArePickedByNameOrByGdalsOwnSyntax) {
  scratch_dir dir;
  ASSERT_NO_FATAL_FAILURE(write_two_variables(dir.file("conc_20100301.nc")));
  // The variables differ only in value, so the cell read back tells which one was taken. In the
  // last case the NETCDF: name leaves the variable open and --variable supplies it.
  struct {
    std::vector<std::string> chart;
    int value;
  } const cases[] = {
      {{"--variable", "a", "conc_20100301.nc"}, 30},
      {{"--variable", "b", "conc_20100301.nc"}, 70},
      {{"--date", "2010-03-01", "NETCDF:\"conc_20100301.nc\":b"}, 70},
      {{"--variable", "a", "--date", "2010-03-01", "NETCDF:\"conc_20100301.nc\""}, 30},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--out", "c.grd", "--code", "30"};
    args.insert(args.end(), c.chart.begin(), c.chart.end());
    const run_result r = run_import(args, dir.path().string());
    // Stops here on failure, since c.grd could still hold the previous case's result.
    ASSERT_EQ(r.status, 0) << r.err;
    // 8 degrees by 4 degrees at 4 cells a degree is 32 × 16, starting at 0 E and the pole.
    EXPECT_NE(r.out.find("window 0,0,32,16"), std::string::npos) << r.out;
    EXPECT_EQ(record_cell(read_file(dir.file("c.grd")), 0, 0, 32, 1, 1), c.value) << c.chart.back();
  }
}

}  // namespace
}  // namespace icecomp::testing
