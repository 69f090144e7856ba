// Small charts and masks built with GDAL inside a test: polygon layers in
// any OGR format and rasters in any GDAL format, in a given system, with
// known answers. Nothing here is read from elsewhere.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace icecomp::testing {

// Spatial reference systems, as WKT, that the fixtures use.
std::string wkt_of_epsg(int epsg);
// WGS 84 longitude/latitude.
std::string wgs84_wkt();
// The north polar stereographic system of the 25 km concentration grid
// (Hughes 1980 ellipsoid, true scale at 70 N, 45 W down).
std::string polar_stereo_wkt();

// The 25 km north polar grid: 304 columns by 448 rows, its geotransform.
inline constexpr int kPolarGridColumns = 304;
inline constexpr int kPolarGridRows = 448;
inline constexpr std::array<double, 6> kPolarGridTransform = {-3850000.0, 25000.0, 0.0,
                                                              5850000.0,  0.0,     -25000.0};

// One feature of a polygon layer: its geometry as WKT and its attributes
// by field name (every value written as a string field).
struct fixture_feature {
  std::string wkt;
  std::map<std::string, std::string> fields;
};

struct polygon_layer_spec {
  std::string driver = "ESRI Shapefile";  // any OGR driver that can create files
  std::string srs_wkt;                    // empty: no system at all
  std::vector<std::string> field_names;   // in this order
  std::vector<fixture_feature> features;
  std::string layer_name = "chart";
  bool add_to_existing = false;  // a further layer of an existing data set (GeoPackage)
};

// Writes the layer to `path`; a failure throws std::runtime_error.
void write_polygon_layer(const std::string& path, const polygon_layer_spec& spec);

struct raster_spec {
  std::string driver = "GTiff";
  std::string srs_wkt;  // empty: no system
  std::array<double, 6> transform{};
  int width = 0, height = 0;
  std::string type = "Byte";   // a GDAL data type name
  std::vector<double> values;  // row-major from the north-west pixel, width · height
  std::optional<double> nodata;
  std::map<std::string, std::string> metadata;  // on the band (scale_factor, flag_values, ...)
  std::optional<double> scale, offset;          // the band's own scale and offset
};

// Writes the raster to `path` (one band); a failure throws std::runtime_error.
void write_raster(const std::string& path, const raster_spec& spec);

// A closed ring, as WKT coordinates "x y, x y, ...", along the parallel
// `lat` in `points` steps, projected into the system `srs_wkt`: a polar cap
// north of `lat` when written as a polygon.
std::string parallel_ring(const std::string& srs_wkt, double lat, int points);

// A box in longitude/latitude projected into `srs_wkt`, its edges
// densified by `steps` points each, as a closed WKT ring.
std::string lon_lat_box_ring(const std::string& srs_wkt, double west, double south, double east, double north,
                             int steps);

// The pixel function of a VRT derived band, in Python, that creates the
// file `marker` and fills the band with `value`: the band's lines from its
// function's type to its code. A test that finds no marker knows the
// Python never ran.
std::string python_pixel_function(const std::string& marker, int value);

}  // namespace icecomp::testing
