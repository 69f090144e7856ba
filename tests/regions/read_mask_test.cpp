// Region masks placed on the grid: a raster on a polar stereographic grid
// and the same regions as polygons agree except along borders; codes and
// names from flags, a names file or a polygon field; the errors.
#include "regions/read_mask.h"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <cstdio>
#include <iterator>

#include "base/fatal_error.h"
#include "base/grid_geometry.h"
#include "mask_fixture.h"
#include "regions/region_names.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::expect_fatal;
using testing::scratch_dir;

std::string name_of(const region_mask& mask, size_t cell) {
  const int16_t r = mask.cell_region[cell];
  return r == kNoRegion ? "" : mask.regions[static_cast<size_t>(r)].name;
}

region_mask read(const regions::mask_source& source) {
  std::vector<std::string> warnings;
  worker_pool pool;
  region_mask mask = regions::read_region_mask(source, warnings, pool);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  return mask;
}

TEST(ReadMask, RasterAndPolygonsOfTheSameRegionsAgreeExceptAlongBorders) {
  scratch_dir dir;
  const std::string srs = testing::polar_stereo_wkt();
  testing::write_raster(dir.file("plan.tif"), testing::plan_raster(srs));
  testing::write_polygon_layer(dir.file("plan.geojson"), testing::plan_polygons(srs));
  const region_mask raster = read({dir.file("plan.tif"), "", ""});
  const region_mask polygons = read({dir.file("plan.geojson"), "", "name"});

  ASSERT_EQ(raster.regions.size(), 3u);  // land and outside are no region
  EXPECT_EQ(raster.regions[0].code, 1);
  EXPECT_EQ(raster.regions[0].name, "Central");
  EXPECT_EQ(raster.regions[2].name, "West");
  // By name alone, the polygons' regions are numbered in the names' order.
  ASSERT_EQ(polygons.regions.size(), 3u);
  EXPECT_EQ(polygons.regions[1].name, "East");
  EXPECT_EQ(polygons.regions[1].code, 2);

  int differ = 0, far_from_border = 0;
  for (int j = 1; j <= kRows; ++j) {
    for (int i = 1; i <= kCols; ++i) {
      const size_t cell = static_cast<size_t>(grid_cell{i, j}.index());
      if (name_of(raster, cell) == name_of(polygons, cell)) continue;
      ++differ;
      if (testing::distance_to_plan_border_km(column_centre(i), row_centre(j)) > 40) ++far_from_border;
    }
  }
  const double share = static_cast<double>(differ) / kCells;
  std::printf("raster and polygons disagree in %d of %d cells (%.2f %%)\n", differ, kCells, 100 * share);
  RecordProperty("disagreeing_cells", differ);
  EXPECT_LT(share, 0.01);
  EXPECT_EQ(far_from_border, 0);
  // Away from the borders both give the plan's own region.
  EXPECT_EQ(name_of(raster, static_cast<size_t>(grid_cell{400, 20}.index())), "Central");
  EXPECT_EQ(name_of(polygons, static_cast<size_t>(grid_cell{400, 80}.index())), "East");
  EXPECT_EQ(name_of(raster, static_cast<size_t>(grid_cell{1000, 80}.index())), "West");
  EXPECT_EQ(name_of(polygons, static_cast<size_t>(grid_cell{100, 150}.index())), "");  // land
}

// The same polygons in other formats and another system place the same cells.
TEST(ReadMask, PolygonsInAnyFormatAndSystemPlaceTheSameCells) {
  scratch_dir dir;
  const std::string polar = testing::polar_stereo_wkt();
  testing::write_polygon_layer(dir.file("plan.geojson"), testing::plan_polygons(polar));
  const region_mask reference = read({dir.file("plan.geojson"), "", "name"});
  struct {
    std::string file, driver, srs_wkt;
  } cases[] = {
      {"plan.shp", "ESRI Shapefile", polar},
      {"plan.gpkg", "GPKG", polar},
      {"plan_3413.geojson", "GeoJSON", testing::wkt_of_epsg(3413)},
  };
  for (const auto& c : cases) {
    testing::write_polygon_layer(dir.file(c.file), testing::plan_polygons(c.srs_wkt, c.driver));
    const region_mask mask = read({dir.file(c.file), "", "name"});
    ASSERT_EQ(mask.regions.size(), reference.regions.size()) << c.file;
    int differ = 0;
    for (size_t k = 0; k < mask.cell_region.size(); ++k) differ += name_of(mask, k) != name_of(reference, k);
    // The same system gives the same cells; another one moves the borders
    // by a little (its lines are straight in its own projection).
    std::printf("%s: %d cells differ from the GeoJSON in EPSG:3411\n", c.file.c_str(), differ);
    EXPECT_LE(differ, c.srs_wkt == polar ? 0 : kCells / 200) << c.file;
  }
}

TEST(ReadMask, ANamesFileNamesARastersCodesAndUnnamedCodesAreWarnedAbout) {
  scratch_dir dir;
  testing::write_raster(dir.file("plain.tif"), testing::plan_raster(testing::polar_stereo_wkt(), false));
  testing::write_file(dir.file("names.txt"), "# code,name\n1,Central Arctic\n2, East side \n9,Land\n");
  std::vector<std::string> warnings;
  worker_pool pool;
  const region_mask mask =
      regions::read_region_mask({dir.file("plain.tif"), dir.file("names.txt"), ""}, warnings, pool);
  ASSERT_EQ(mask.regions.size(), 2u);
  EXPECT_EQ(mask.regions[1].name, "East side");
  EXPECT_EQ(name_of(mask, static_cast<size_t>(grid_cell{1000, 80}.index())), "");  // code 3 has no name
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("2 code(s) without a name (the first 0)"), std::string::npos) << warnings[0];
}

TEST(ReadMask, AMaskThatCannotBeUsedEndsTheRunNamingTheFile) {
  scratch_dir dir;
  const std::string srs = testing::polar_stereo_wkt();
  testing::write_raster(dir.file("plain.tif"), testing::plan_raster(srs, false));
  testing::write_polygon_layer(dir.file("plan.geojson"), testing::plan_polygons(srs));
  // A raster of codes far south of the grid, in longitude and latitude.
  testing::raster_spec south;
  south.srs_wkt = testing::wgs84_wkt();
  south.transform = {0, 1, 0, 20, 0, -1};
  south.width = south.height = 10;
  south.values.assign(100, 1);
  south.metadata = {{"flag_values", "1"}, {"flag_meanings", "Tropics"}};
  testing::write_raster(dir.file("south.tif"), south);
  testing::raster_spec land = south;
  land.transform = {0, 1, 0, 90, 0, -1};
  land.metadata = {{"flag_values", "1"}, {"flag_meanings", "land"}};
  testing::write_raster(dir.file("land.tif"), land);
  testing::write_file(dir.file("not_a_raster.tif"), "text, not a raster\n");

  struct {
    regions::mask_source source;
    std::string where;
    std::string message_part;
  } cases[] = {
      {{dir.file("not_a_raster.tif"), "", ""},
       "region mask " + dir.file("not_a_raster.tif"),
       "cannot be opened as a raster"},
      {{dir.file("plain.tif"), "", ""},
       "region mask " + dir.file("plain.tif"),
       "name them with --regions-names FILE"},
      {{dir.file("south.tif"), "", ""},
       "region mask " + dir.file("south.tif"),
       "No cell of the grid north of 45 N"},
      {{dir.file("land.tif"), "", ""}, "region mask " + dir.file("land.tif"), "names no sea region"},
      {{dir.file("plan.geojson"), "", "region"},
       "region mask " + dir.file("plan.geojson"),
       "has no field 'region' (its fields: name)"},
      {{dir.file("plain.tif"), dir.file("missing.txt"), ""},
       "region names " + dir.file("missing.txt"),
       "cannot be read"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> warnings;
    worker_pool pool;
    const fatal_error e = expect_fatal([&] { regions::read_region_mask(c.source, warnings, pool); });
    EXPECT_EQ(e.status(), 2);
    EXPECT_EQ(e.where(), c.where);
    EXPECT_NE(e.message().find(c.message_part), std::string::npos) << e.message();
  }
}

// Two boxes of longitude and latitude with integer codes and a text field,
// written as GeoJSON text (integer fields as GDAL reads them).
TEST(ReadMask, AnIntegerFieldGivesCodesNamedByTheTextFieldOrANamesFile) {
  scratch_dir dir;
  const auto box = [](int west, int east) {
    return "[[[" + std::to_string(west) + ",50],[" + std::to_string(east) + ",50],[" + std::to_string(east) +
           ",89],[" + std::to_string(west) + ",89],[" + std::to_string(west) + ",50]]]";
  };
  testing::write_file(dir.file("coded.geojson"),
                      "{\"type\":\"FeatureCollection\",\"features\":["
                      "{\"type\":\"Feature\",\"properties\":{\"id\":7,\"label\":\"West box\"},"
                      "\"geometry\":{\"type\":\"Polygon\",\"coordinates\":" +
                          box(-100, -10) +
                          "}},"
                          "{\"type\":\"Feature\",\"properties\":{\"id\":3,\"label\":\"East box\"},"
                          "\"geometry\":{\"type\":\"Polygon\",\"coordinates\":" +
                          box(10, 100) + "}}]}");
  const region_mask labelled = read({dir.file("coded.geojson"), "", "id"});
  ASSERT_EQ(labelled.regions.size(), 2u);
  EXPECT_EQ(labelled.regions[0].code, 3);
  EXPECT_EQ(labelled.regions[0].name, "East box");
  EXPECT_EQ(labelled.regions[1].name, "West box");
  // Column 201 lies at 50 E, column 1201 at 300 E (60 W): both conventions.
  EXPECT_EQ(name_of(labelled, static_cast<size_t>(grid_cell{201, 40}.index())), "East box");
  EXPECT_EQ(name_of(labelled, static_cast<size_t>(grid_cell{1201, 40}.index())), "West box");
  EXPECT_EQ(name_of(labelled, static_cast<size_t>(grid_cell{721, 40}.index())), "");

  testing::write_file(dir.file("names.txt"), "3,Kara\n7,land\n");
  const region_mask named = read({dir.file("coded.geojson"), dir.file("names.txt"), "id"});
  ASSERT_EQ(named.regions.size(), 1u);  // 7 is named land now
  EXPECT_EQ(named.regions[0].name, "Kara");
  EXPECT_EQ(name_of(named, static_cast<size_t>(grid_cell{1201, 40}.index())), "");

  // A code the names file lacks keeps the layer's name, with a warning.
  testing::write_file(dir.file("partial.txt"), "3,Kara\n");
  std::vector<std::string> warnings;
  worker_pool pool;
  const region_mask partial =
      regions::read_region_mask({dir.file("coded.geojson"), dir.file("partial.txt"), "id"}, warnings, pool);
  ASSERT_EQ(partial.regions.size(), 2u);
  EXPECT_EQ(partial.regions[1].name, "West box");
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("1 region code(s) missing from"), std::string::npos) << warnings[0];
}

// A polygon layer's names go into the regional series, the NetCDF
// flag_meanings and the map's labels: a name with a control character (a
// vertical tab, as a fuzzed mask held), an empty name or one past 63 bytes
// ends the run like the same name in a names file.
TEST(ReadMask, APolygonLayersNamesAreHeldToTheRulesOfANamesFile) {
  scratch_dir dir;
  const struct {
    std::string json_name;
    std::string message_part;
  } cases[] = {
      {"Cent\\u000bral", "holds a control character"},
      {"Bar\\u007fents", "holds a control character"},
      {"", "has an empty name"},
      {std::string(64, 'K'), "is longer than 63 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message_part);
    testing::write_file(dir.file("named.geojson"),
                        "{\"type\":\"FeatureCollection\",\"features\":["
                        "{\"type\":\"Feature\",\"properties\":{\"name\":\"" +
                            c.json_name +
                            "\"},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":"
                            "[[[-180,75],[180,75],[180,90],[-180,90],[-180,75]]]}}]}");
    std::vector<std::string> warnings;
    worker_pool pool;
    const fatal_error e = expect_fatal(
        [&] { regions::read_region_mask({dir.file("named.geojson"), "", "name"}, warnings, pool); });
    EXPECT_EQ(e.status(), 2);
    EXPECT_EQ(e.where(), "region mask " + dir.file("named.geojson"));
    EXPECT_NE(e.message().find(c.message_part), std::string::npos) << e.message();
    EXPECT_EQ(e.message().find('\x0b'), std::string::npos);
  }
}

// A NetCDF file of two variables opens as a list of them, not as a band.
TEST(ReadMask, AFileOfSeveralRastersIsRefusedNamingThem) {
  scratch_dir dir;
  const std::string path = dir.file("two.nc");
  int nc = -1, lat = -1, lon = -1, a = -1, b = -1;
  ASSERT_EQ(nc_create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &nc), NC_NOERR);
  nc_def_dim(nc, "lat", 4, &lat);
  nc_def_dim(nc, "lon", 8, &lon);
  const int dims[] = {lat, lon};
  nc_def_var(nc, "region", NC_SHORT, 2, dims, &a);
  nc_def_var(nc, "other", NC_SHORT, 2, dims, &b);
  ASSERT_EQ(nc_close(nc), NC_NOERR);
  std::vector<std::string> warnings;
  worker_pool pool;
  const fatal_error e = expect_fatal([&] { regions::read_region_mask({path, "", ""}, warnings, pool); });
  EXPECT_EQ(e.where(), "region mask " + path);
  EXPECT_NE(e.message().find("holds several rasters; give one of them as --regions: NETCDF:"),
            std::string::npos)
      << e.message();
  EXPECT_NE(e.message().find(":region"), std::string::npos) << e.message();
}

TEST(RegionNames, FlagsNamesFilesAndTheNamesOfNoRegion) {
  const std::vector<region_def> flags = regions::pair_flags("{0, 5, 12}", "open_water Kara_Sea land", "m");
  ASSERT_EQ(flags.size(), 3u);
  EXPECT_EQ(flags[1].code, 5);
  EXPECT_EQ(flags[1].name, "Kara Sea");
  EXPECT_THROW(regions::pair_flags("1 2", "a", "m"), fatal_error);
  EXPECT_THROW(regions::pair_flags("1", "a b", "m"), fatal_error);
  EXPECT_THROW(regions::pair_flags("1.5", "a", "m"), fatal_error);
  for (const char* name : {"land", "Land", "COAST", "lake", "ice_sheet", "Outside", "missing", "no data"}) {
    EXPECT_TRUE(regions::is_no_region_name(name)) << name;
  }
  for (const char* name : {"Greenland Sea", "Kara Sea", "Laptev", "open water", "Lakes Region"}) {
    EXPECT_FALSE(regions::is_no_region_name(name)) << name;
  }
  EXPECT_THROW(regions::sea_regions({{1, "a"}, {1, "b"}}, "m"), fatal_error);

  scratch_dir dir;
  for (const char* bad : {"x,Name\n", "1\n", "1,\n", "40000,Big\n", "1,tab\tname\n"}) {
    testing::write_file(dir.file("bad.txt"), bad);
    EXPECT_THROW(regions::read_names_file(dir.file("bad.txt")), fatal_error) << bad;
  }
}

// A names file is a few lines; a device or a huge file ends the reading at
// 16 MB, as the control list and the code table do.
TEST(RegionNames, AFileOver16MBOrADeviceIsRefused) {
  scratch_dir dir;
  constexpr size_t kCap = size_t{16} << 20;
  const std::string line = "1,Central Arctic\n";
  // A long comment fills the file to the cap: still read.
  std::string text = line + "#" + std::string(kCap - line.size() - 2, 'x') + "\n";
  ASSERT_EQ(text.size(), kCap);
  testing::write_file(dir.file("full.txt"), text);
  const std::vector<region_def> defs = regions::read_names_file(dir.file("full.txt"));
  ASSERT_EQ(defs.size(), 1u);
  EXPECT_EQ(defs[0].name, "Central Arctic");
  text.insert(text.size() - 1, "x");
  testing::write_file(dir.file("over.txt"), text);
  for (const std::string& path : {dir.file("over.txt"), std::string("/dev/zero")}) {
    const fatal_error e = testing::expect_fatal([&] { regions::read_names_file(path); });
    EXPECT_EQ(e.where(), "region names " + path);
    EXPECT_EQ(e.message(), "Larger than 16 MB: not a region names file; give a file of code,name lines");
  }
}

// Cells on the borders of a mask, from a raster whose pixels are the cells'
// parts and from polygons whose edges lie between the parts' centres: a
// cell takes the region of the larger share, an exact tie of two regions
// the lower code whatever the order in the file, and the cells of no
// region compete too, losing their ties.
TEST(ReadMask, ACellOnABorderTakesTheLargerShareTiesTheLowerCodeAndNoRegionLosesItsTies) {
  // Per cell of row 77 from column 41, its four columns of parts from the
  // west: A code 1, B code 2, n land. The parts of one column of a cell
  // have the same area, so the halves tie exactly.
  struct {
    const char* parts;
    const char* region;
  } const cells[] = {
      {"AABB", "Alpha"}, {"BBAA", "Alpha"}, {"AAnn", "Alpha"}, {"nnAA", "Alpha"},
      {"Annn", ""},      {"BBBA", "Beta"},  {"ABnn", ""},      {"ABBn", "Beta"},
  };
  constexpr double kPart = kCellDegrees / 4;
  const int width = 4 * static_cast<int>(std::size(cells));
  const auto kind_at = [&](int column) { return cells[column / 4].parts[column % 4]; };

  scratch_dir dir;
  testing::raster_spec raster;
  raster.srs_wkt = testing::wgs84_wkt();
  raster.transform = {column_west_edge(41), kPart, 0, row_north_edge(77), 0, -kPart};
  raster.width = width;
  raster.height = 4;
  for (int row = 0; row < raster.height; ++row)
    for (int column = 0; column < width; ++column)
      raster.values.push_back(kind_at(column) == 'A' ? 1 : kind_at(column) == 'B' ? 2 : 9);
  raster.metadata = {{"flag_values", "1 2 9"}, {"flag_meanings", "Alpha Beta land"}};
  testing::write_raster(dir.file("border.tif"), raster);

  // Each run of parts of one region a box, Beta's first in the layer.
  testing::polygon_layer_spec polygons;
  polygons.srs_wkt = testing::wgs84_wkt();
  polygons.field_names = {"name"};
  for (const char region : {'B', 'A'}) {
    for (int column = 0; column < width;) {
      int end = column + 1;
      while (end < width && kind_at(end) == kind_at(column)) ++end;
      if (kind_at(column) == region) {
        const double west = column_west_edge(41) + column * kPart, east = column_west_edge(41) + end * kPart;
        const double north = row_north_edge(77), south = row_south_edge(77);
        char wkt[256];
        std::snprintf(wkt, sizeof wkt, "POLYGON ((%.6f %.6f, %.6f %.6f, %.6f %.6f, %.6f %.6f, %.6f %.6f))",
                      west, south, east, south, east, north, west, north, west, south);
        polygons.features.push_back({wkt, {{"name", region == 'A' ? "Alpha" : "Beta"}}});
      }
      column = end;
    }
  }
  testing::write_polygon_layer(dir.file("border.geojson"), polygons);

  for (const regions::mask_source& source : {regions::mask_source{dir.file("border.tif"), "", ""},
                                             regions::mask_source{dir.file("border.geojson"), "", "name"}}) {
    const region_mask mask = read(source);
    ASSERT_EQ(mask.regions.size(), 2u) << source.path;
    EXPECT_EQ(mask.regions[0].name, "Alpha");
    for (size_t k = 0; k < std::size(cells); ++k) {
      const size_t cell = static_cast<size_t>(grid_cell{41 + static_cast<int>(k), 77}.index());
      EXPECT_EQ(name_of(mask, cell), cells[k].region) << cells[k].parts << " in " << source.path;
    }
    // The cells beside the mask's edge take none of it.
    EXPECT_EQ(name_of(mask, static_cast<size_t>(grid_cell{40, 77}.index())), "") << source.path;
    EXPECT_EQ(name_of(mask, static_cast<size_t>(grid_cell{41, 78}.index())), "") << source.path;
  }
}

}  // namespace
}  // namespace icecomp
