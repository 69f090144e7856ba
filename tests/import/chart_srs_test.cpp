// Where a chart's spatial reference system comes from when GDAL gives none:
// NetCDF grids written with libnetcdf as the passive-microwave products
// write theirs (25 km polar stereographic on the Hughes 1980 ellipsoid, a
// WKT GDAL refuses, a PROJ string, an EPSG URN and CF attributes, some
// with the pole longitude wrong), and --srs over any chart.
#include "import/chart_srs.h"

#include <cpl_conv.h>
#include <gtest/gtest.h>
#include <netcdf.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "base/grid_geometry.h"
#include "geodata/dataset.h"
#include "import/import_options.h"
#include "import/srs_statements.h"
#include "import_fixtures.h"

namespace icecomp::testing {
namespace {

constexpr const char* kProj =
    "+proj=stere +lat_0=90 +lat_ts=70 +lon_0=-45 +k=1 +x_0=0 +y_0=0 +a=6378273 +b=6356889.449 +units=m "
    "+no_defs";
// The products' WKT: GDAL 3 does not take an axis of direction UNKNOWN.
constexpr const char* kRefusedWkt =
    "PROJCS[\"NSIDC Sea Ice Polar Stereographic North\",GEOGCS[\"Unspecified datum based upon the Hughes "
    "1980 "
    "ellipsoid\",DATUM[\"Not_specified_based_on_Hughes_1980_ellipsoid\",SPHEROID[\"Hughes "
    "1980\",6378273,298.279411123064,AUTHORITY[\"EPSG\",\"7058\"]],AUTHORITY[\"EPSG\",\"6054\"]],PRIMEM["
    "\"Greenwich\",0,AUTHORITY[\"EPSG\",\"8901\"]],UNIT[\"degree\",0.01745329251994328,AUTHORITY[\"EPSG\","
    "\"9122\"]],AUTHORITY[\"EPSG\",\"4054\"]],UNIT[\"metre\",1,AUTHORITY[\"EPSG\",\"9001\"]],PROJECTION["
    "\"Polar_Stereographic\"],PARAMETER[\"latitude_of_origin\",70],PARAMETER[\"central_meridian\",-45],"
    "PARAMETER[\"scale_factor\",1],PARAMETER[\"false_easting\",0],PARAMETER[\"false_northing\",0],AUTHORITY["
    "\"EPSG\",\"3411\"],AXIS[\"X\",UNKNOWN],AXIS[\"Y\",UNKNOWN]]";

// The point the chart's ice covers, off every cell edge, and where a pole
// longitude of 135 for -45 puts it.
constexpr double kLon = -44.9, kLat = 75.1, kMirrorLon = 135.1;

// What the grid mapping variable `crs` says.
struct statements {
  std::string wkt = kRefusedWkt;  // spatial_ref and crs_wkt (as the products write them); empty: none
  std::string proj4text;          // empty: none
  std::string srid;               // empty: none
  std::optional<double> cf_lon;   // straight_vertical_longitude_from_pole; none: no CF attributes
};

void check(int status) { ASSERT_EQ(status, NC_NOERR) << nc_strerror(status); }

void put_text(int nc, int var, const char* name, const std::string& value) {
  check(nc_put_att_text(nc, var, name, value.size(), value.c_str()));
}
void put_double(int nc, int var, const char* name, double value) {
  check(nc_put_att_double(nc, var, name, NC_DOUBLE, 1, &value));
}

// Four by four pixels of the 25 km grid around (kLon, kLat) as the PROJ
// string places it, every one 60 %.
void write_grid(const std::string& path, const statements& s) {
  OGRSpatialReference lon_lat, polar;
  lon_lat.SetWellKnownGeogCS("WGS84");
  lon_lat.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  ASSERT_EQ(polar.importFromProj4(kProj), OGRERR_NONE);
  OGRCoordinateTransformation* t = OGRCreateCoordinateTransformation(&lon_lat, &polar);
  ASSERT_NE(t, nullptr);
  double px = kLon, py = kLat;
  ASSERT_TRUE(t->Transform(1, &px, &py));
  OGRCoordinateTransformation::DestroyCT(t);
  const double west = std::floor(px / 25000) * 25000 - 25000, north = std::ceil(py / 25000) * 25000 + 25000;

  int nc = 0, dims[2], x_var, y_var, crs_var, conc_var;
  check(nc_create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &nc));
  check(nc_def_dim(nc, "y", 4, &dims[0]));
  check(nc_def_dim(nc, "x", 4, &dims[1]));
  check(nc_def_var(nc, "y", NC_DOUBLE, 1, &dims[0], &y_var));
  put_text(nc, y_var, "standard_name", "projection_y_coordinate");
  put_text(nc, y_var, "units", "meters");
  check(nc_def_var(nc, "x", NC_DOUBLE, 1, &dims[1], &x_var));
  put_text(nc, x_var, "standard_name", "projection_x_coordinate");
  put_text(nc, x_var, "units", "meters");
  check(nc_def_var(nc, "crs", NC_CHAR, 0, nullptr, &crs_var));
  if (s.cf_lon) {
    put_text(nc, crs_var, "grid_mapping_name", "polar_stereographic");
    put_double(nc, crs_var, "straight_vertical_longitude_from_pole", *s.cf_lon);
    put_double(nc, crs_var, "latitude_of_projection_origin", 90);
    put_double(nc, crs_var, "standard_parallel", 70);
    put_double(nc, crs_var, "false_easting", 0);
    put_double(nc, crs_var, "false_northing", 0);
    put_double(nc, crs_var, "semi_major_axis", 6378273);
    put_double(nc, crs_var, "semi_minor_axis", 6356889.449);
  }
  if (!s.proj4text.empty()) put_text(nc, crs_var, "proj4text", s.proj4text);
  if (!s.srid.empty()) put_text(nc, crs_var, "srid", s.srid);
  if (!s.wkt.empty()) {
    put_text(nc, crs_var, "spatial_ref", s.wkt);
    put_text(nc, crs_var, "crs_wkt", s.wkt);
  }
  check(nc_def_var(nc, "ice_conc", NC_UBYTE, 2, dims, &conc_var));
  put_text(nc, conc_var, "grid_mapping", "crs");
  put_text(nc, conc_var, "units", "%");
  check(nc_enddef(nc));
  double x[4], y[4];
  for (int k = 0; k < 4; ++k) {
    x[k] = west + 25000 * (k + 0.5);
    y[k] = north - 25000 * (k + 0.5);
  }
  check(nc_put_var_double(nc, x_var, x));
  check(nc_put_var_double(nc, y_var, y));
  const std::vector<unsigned char> conc(16, 60);
  check(nc_put_var_uchar(nc, conc_var, conc.data()));
  check(nc_close(nc));
}

// GDAL's own reading of the file: its system, or none.
bool gdal_gives_a_system(const std::string& path) {
  geodata::dataset_ptr ds = geodata::open_dataset(path, geodata::dataset_kind::raster);
  const OGRSpatialReference* srs = ds->GetSpatialRef();
  return srs != nullptr && !srs->IsEmpty();
}

int cell_at(const std::string& grd, double lon, double lat) {
  const std::optional<grid_cell> c = cell_of(lon, lat);
  return record_cell(grd, 0, 0, 1440, c->column, c->row);
}

struct import_case {
  const char* what;
  statements file;
  std::vector<std::string> options;
  bool gdal_has_one;                // GDAL reads a system of its own
  std::string source_line;          // "" when none is printed
  std::vector<std::string> warned;  // the words of the one warning; empty: no warning
};

// Each file's cells land where its trusted statement puts them: 60 % at
// the point, nothing where the wrong pole longitude would put it.
TEST(ChartSrs, CellsLandWhereTheTrustedStatementPutsThem) {
  const import_case cases[] = {
      {"the products' conventions: the PROJ string over the EPSG URN and the wrong CF",
       {kRefusedWkt, kProj, "urn:ogc:def:crs:EPSG::3411", 135},
       {},
       false,
       "conc.nc: CRS from proj4text of crs\n",
       {"the CF grid mapping crs", "straight_vertical_longitude_from_pole 135",
        "km away from proj4text of crs", "+lon_0=-45", "CRS from proj4text of crs"}},
      {"CF attributes alone",
       {kRefusedWkt, "", "", -45},
       {},
       false,
       "conc.nc: CRS from the CF grid mapping crs\n",
       {}},
      {"an EPSG URN alone",
       {kRefusedWkt, "", "urn:ogc:def:crs:EPSG::3411", std::nullopt},
       {},
       false,
       "conc.nc: CRS from srid of crs\n",
       {}},
      {"an EPSG code over CF attributes that agree",
       {kRefusedWkt, "", "EPSG:3411", -45},
       {},
       false,
       "conc.nc: CRS from srid of crs\n",
       {}},
      {"no WKT: GDAL reads the wrong CF itself, and the PROJ string still comes first",
       {"", kProj, "", 135},
       {},
       true,
       "conc.nc: CRS from proj4text of crs\n",
       {"the CF grid mapping crs", "straight_vertical_longitude_from_pole 135", "CRS from proj4text of crs"}},
      {"a WKT GDAL reads comes first, and the wrong CF is warned of",
       {polar_stereo_wkt(), "", "", 135},
       {},
       true,
       "",
       {"the CF grid mapping crs", "straight_vertical_longitude_from_pole 135", "from the file's own system",
        "CRS from the file"}},
      {"--srs over the file's wrong CF",
       {"", "", "", 135},
       {"--srs", "EPSG:3411"},
       true,
       "conc.nc: CRS from --srs\n",
       {}},
      {"--srs as a PROJ string over a file with no statement",
       {kRefusedWkt, "", "", std::nullopt},
       {"--srs", kProj},
       false,
       "conc.nc: CRS from --srs\n",
       {}},
  };
  for (const import_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir dir;
    ASSERT_NO_FATAL_FAILURE(write_grid(dir.file("conc.nc"), c.file));
    EXPECT_EQ(gdal_gives_a_system(dir.file("conc.nc")), c.gdal_has_one);
    std::vector<std::string> args = {"--out",  "c.grd",      "--code",   "30",
                                     "--date", "2012-09-24", "--window", "0,0,1440,180"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("conc.nc");
    const run_result r = run_import(args, dir.path().string());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string grd = read_file(dir.file("c.grd"));
    EXPECT_EQ(cell_at(grd, kLon, kLat), 60);
    EXPECT_EQ(cell_at(grd, kMirrorLon, kLat), -1);
    EXPECT_EQ(r.out.substr(0, r.out.find("c.grd:")), c.source_line);
    if (c.warned.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.err.rfind("icecomp-import: warning: conc.nc: ", 0), 0u) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      for (const std::string& words : c.warned)
        EXPECT_NE(r.err.find(words), std::string::npos) << words << r.err;
    }
  }
}

// The wrong CF attributes given by hand do put the ice at the mirrored
// longitude: the test above would see a chart placed by them.
TEST(ChartSrs, TheWrongPoleLongitudeMovesTheIce) {
  scratch_dir dir;
  ASSERT_NO_FATAL_FAILURE(write_grid(dir.file("conc.nc"), {kRefusedWkt, "", "", std::nullopt}));
  std::string wrong = kProj;
  wrong.replace(wrong.find("+lon_0=-45"), 10, "+lon_0=135");
  const run_result r = run_import({"--out", "c.grd", "--code", "30", "--date", "2012-09-24", "--window",
                                   "0,0,1440,180", "--srs", wrong, "conc.nc"},
                                  dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string grd = read_file(dir.file("c.grd"));
  EXPECT_EQ(cell_at(grd, kLon, kLat), -1);
  EXPECT_EQ(cell_at(grd, kMirrorLon, kLat), 60);
}

// A file whose statements are all missing or unreadable is refused with
// the message of a chart without a system, naming what it could not read;
// a PROJ string that names a file is never read.
TEST(ChartSrs, AFileWithoutAUsableStatementIsRefused) {
  const struct {
    const char* what;
    statements file;
    std::string named;
  } cases[] = {
      {"only the refused WKT", {kRefusedWkt, "", "", std::nullopt}, "has no spatial reference system; give"},
      {"a PROJ string that reads an init file",
       {kRefusedWkt, "+init=epsg:3411", "", std::nullopt},
       "+init names a file"},
      {"a PROJ string with a grid file",
       {kRefusedWkt, "+proj=longlat +nadgrids=/tmp/grid.gsb", "", std::nullopt},
       "+nadgrids names a file"},
      {"a PROJ string with a path",
       {kRefusedWkt, "+proj=stere +lat_0=90 +lon_0=/etc/passwd", "", std::nullopt},
       "is not a plain +name=value parameter"},
      {"an EPSG text that is a URL elsewhere",
       {kRefusedWkt, "", "http://example.org/3411.prj", std::nullopt},
       "is not an EPSG code"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir dir;
    ASSERT_NO_FATAL_FAILURE(write_grid(dir.file("conc.nc"), c.file));
    const auto before = folder_copy(dir);
    const run_result r = run_import({"--out", "c.grd", "--code", "30", "--date", "2012-09-24", "conc.nc"},
                                    dir.path().string());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("conc.nc\nhas no spatial reference system", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--srs SRS"), std::string::npos) << r.err;
    EXPECT_EQ(changes(before, folder_copy(dir)), "");
  }
}

// --srs serves a vector chart too: a shapefile without its .prj.
TEST(ChartSrs, SrsGivesAVectorChartItsSystem) {
  scratch_dir dir;
  write_sigrid_chart(dir.file("a_20100301.shp"), "",
                     {sigrid_polygon("I", "92", "POLYGON ((10 70,11 70,11 71,10 71,10 70))")});
  run_result r = run_import({"--out", "a.grd", "--code", "50", "a_20100301.shp"}, dir.path().string());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("has no spatial reference system"), std::string::npos) << r.err;
  r = run_import({"--out", "a.grd", "--code", "50", "--srs", "EPSG:4326", "a_20100301.shp"},
                 dir.path().string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find("a.grd:")), "a_20100301.shp: CRS from --srs\n");
  const std::string grd = read_file(dir.file("a.grd"));
  EXPECT_EQ(record_cell(grd, 40, 76, 4, 41 + 1, 77 + 1), 100);
}

// --srs reads the user's text, never a file or a URL it names, and a value
// that is no system is an error of the option.
TEST(ChartSrs, SrsOptionRefusesWhatIsNoSystemAndReadsNoFile) {
  scratch_dir dir;
  write_file(dir.file("polar.prj"), kRefusedWkt);
  write_file(dir.file("wgs84.prj"), wgs84_wkt());
  const struct {
    std::string value;
    std::string message;
  } cases[] = {
      {"bogus", "Not a spatial reference system"},
      {dir.file("wgs84.prj"), "a file or URL is not read"},
      {"http://127.0.0.1:9/epsg/3411", "a file or URL is not read"},
      {"+proj=stere +init=epsg:3411", "Not a PROJ string that is read"},
      {"", "Not a spatial reference system"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const fatal_error e = expect_fatal([&] {
      import::parse_import_options({"--out", "a.grd", "--code", "1", "--srs", c.value, "x.shp"});
    });
    EXPECT_EQ(e.where(), "--srs " + c.value);
    EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
  }
  for (const std::string& good : {std::string("EPSG:3411"), std::string(kProj), wgs84_wkt(),
                                  std::string("urn:ogc:def:crs:EPSG::3413")}) {
    const import::parsed_command p =
        import::parse_import_options({"--out", "a.grd", "--code", "1", "--srs=" + good, "x.shp"});
    EXPECT_EQ(p.settings.srs, good);
  }
  EXPECT_NE(import::usage_text().find("\n  --srs SRS "), std::string::npos);
}

// The EPSG and PROJ texts of a file: the forms the products write, and
// nothing that would make PROJ open a file.
TEST(ChartSrs, StatementTextsOfAFile) {
  std::string problem;
  for (const char* epsg : {"3411", "EPSG:3411", "epsg:3411", "urn:ogc:def:crs:EPSG::3411",
                           "urn:ogc:def:crs:EPSG:8.5:3411", " EPSG:3411 "}) {
    const std::optional<OGRSpatialReference> srs = import::srs_of_epsg_text(epsg, problem);
    ASSERT_TRUE(srs) << epsg << ": " << problem;
    EXPECT_STREQ(srs->GetAuthorityCode(nullptr), "3411") << epsg;
  }
  for (const char* bad : {"EPSG:", "EPSG:3411x", "/usr/share/proj/epsg", "ESRI:102018", "EPSG:999999999"})
    EXPECT_FALSE(import::srs_of_epsg_text(bad, problem)) << bad;
  EXPECT_TRUE(import::srs_of_proj_string(kProj, problem)) << problem;
  for (const char* bad :
       {"+init=epsg:3411", "+proj=longlat +nadgrids=@null", "+proj=longlat +geoidgrids=egm.gtx",
        "+proj=stere +lat_0=../x", "proj=stere", "+lat_0=90", "+proj=nonsense"})
    EXPECT_FALSE(import::srs_of_proj_string(bad, problem)) << bad;
}

}  // namespace
}  // namespace icecomp::testing

namespace icecomp::testing {
namespace {

std::string wkt_of_proj(const char* proj) {
  OGRSpatialReference srs;
  EXPECT_EQ(srs.importFromProj4(proj), OGRERR_NONE) << proj;
  char* wkt = nullptr;
  srs.exportToWkt(&wkt);
  std::string out = wkt;
  CPLFree(wkt);
  return out;
}

// Where a system puts a net of points north of 45 N.
std::vector<double> placed(const OGRSpatialReference& srs) {
  OGRSpatialReference lon_lat, target(srs);
  lon_lat.SetWellKnownGeogCS("WGS84");
  lon_lat.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  target.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  OGRCoordinateTransformation* t = OGRCreateCoordinateTransformation(&lon_lat, &target);
  std::vector<double> out;
  for (double lat = 50; lat < 90; lat += 10) {
    for (double lon = -150; lon < 180; lon += 60) {
      double x = lon, y = lat;
      EXPECT_TRUE(t->Transform(1, &x, &y));
      out.push_back(x);
      out.push_back(y);
    }
  }
  OGRCoordinateTransformation::DestroyCT(t);
  return out;
}

// The CF attributes GDAL writes for each kind of grid mapping read here
// into the system GDAL wrote them from: the same points to a millimetre.
TEST(ChartSrs, CfGridMappingsReadAsTheSystemTheyDescribe) {
  const char* const systems[] = {
      "+proj=stere +lat_0=90 +lat_ts=70 +lon_0=-45 +x_0=0 +y_0=0 +a=6378273 +b=6356889.449 +units=m",
      "+proj=stere +lat_0=90 +lat_ts=70 +lon_0=-45 +x_0=0 +y_0=0 +datum=WGS84 +units=m",
      "+proj=stere +lat_0=90 +k=0.994 +lon_0=0 +x_0=2000000 +y_0=2000000 +datum=WGS84 +units=m",
      "+proj=lcc +lat_1=60 +lat_2=70 +lat_0=65 +lon_0=-40 +x_0=100 +y_0=200 +datum=WGS84 +units=m",
      "+proj=lcc +lat_1=65 +lat_0=65 +lon_0=10 +k_0=1 +x_0=0 +y_0=0 +ellps=GRS80 +units=m",
      "+proj=longlat +datum=WGS84",
  };
  for (const char* proj : systems) {
    SCOPED_TRACE(proj);
    scratch_dir dir;
    raster_spec spec;
    spec.driver = "netCDF";
    spec.srs_wkt = wkt_of_proj(proj);
    const bool geographic = std::string(proj).find("longlat") != std::string::npos;
    spec.transform = geographic ? std::array<double, 6>{0, 1, 0, 80, 0, -1}
                                : std::array<double, 6>{0, 25000, 0, 0, 0, -25000};
    spec.width = spec.height = 2;
    spec.values = {1, 2, 3, 4};
    write_raster(dir.file("g.nc"), spec);
    geodata::dataset_ptr ds = geodata::open_dataset(dir.file("g.nc"), geodata::dataset_kind::raster);
    const std::vector<import::srs_statement> statements =
        import::srs_statements(*ds, *ds->GetRasterBand(1), true);
    ASSERT_FALSE(statements.empty());
    const import::srs_statement& cf = statements.back();
    ASSERT_TRUE(cf.cf);
    ASSERT_TRUE(cf.srs) << cf.problem;
    const std::vector<double> want = placed(*ds->GetSpatialRef()), got = placed(*cf.srs);
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], geographic ? 1e-8 : 1e-3) << k;
  }
}

}  // namespace
}  // namespace icecomp::testing

namespace icecomp::testing {
namespace {

// A GeoTIFF whose own system is a local one, which longitude/latitude
// cannot be transformed into, placed by the PROJ string of its metadata;
// without one it is refused as before.
TEST(ChartSrs, AnUnusableSystemOfTheFileGivesWayToItsPROJString) {
  const char* proj = "+proj=stere +lat_0=90 +lat_ts=70 +lon_0=-45 +datum=WGS84 +units=m";
  OGRSpatialReference lon_lat, polar;
  lon_lat.SetWellKnownGeogCS("WGS84");
  lon_lat.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  ASSERT_EQ(polar.importFromProj4(proj), OGRERR_NONE);
  OGRCoordinateTransformation* t = OGRCreateCoordinateTransformation(&lon_lat, &polar);
  double px = kLon, py = kLat;
  ASSERT_TRUE(t->Transform(1, &px, &py));
  OGRCoordinateTransformation::DestroyCT(t);

  for (const bool with_proj : {true, false}) {
    SCOPED_TRACE(with_proj ? "with a PROJ string" : "without");
    scratch_dir dir;
    raster_spec spec;
    spec.srs_wkt = R"(LOCAL_CS["grid",UNIT["metre",1],AXIS["X",EAST],AXIS["Y",NORTH]])";
    spec.transform = {std::floor(px / 25000) * 25000 - 25000, 25000, 0,
                      std::ceil(py / 25000) * 25000 + 25000,  0,     -25000};
    spec.width = spec.height = 4;
    spec.values.assign(16, 60);
    if (with_proj) spec.metadata["proj4text"] = proj;
    write_raster(dir.file("l_20100301.tif"), spec);
    const run_result r =
        run_import({"--out", "l.grd", "--code", "30", "--window", "0,0,1440,180", "l_20100301.tif"},
                   dir.path().string());
    if (!with_proj) {
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find("cannot be transformed into"), std::string::npos) << r.err;
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("l.grd:")), "l_20100301.tif: CRS from proj4text\n");
    EXPECT_NE(
        r.err.find("warning: l_20100301.tif: the file's own system is not a system longitude/latitude can "
                   "be transformed into; left aside, CRS from proj4text"),
        std::string::npos)
        << r.err;
    EXPECT_EQ(cell_at(read_file(dir.file("l.grd")), kLon, kLat), 60);
  }
}

}  // namespace
}  // namespace icecomp::testing
