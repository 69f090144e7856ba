// Writing the example charts through GDAL: SIGRID-3 polygon shapefiles and
// a concentration GeoTIFF, both in the north polar stereographic system of
// the 25 km concentration grid.
#pragma once

#include <string>
#include <vector>

namespace icecomp_example_charts {

// A point in longitude/latitude, degrees.
struct lon_lat {
  double lon, lat;
};
using ring = std::vector<lon_lat>;  // closed: the last point repeats the first

// One polygon of a SIGRID-3 chart: rings in longitude/latitude (the first
// the outline, any further ones holes) and its attributes.
struct sigrid_polygon {
  std::string poly_type;  // W, I, L, N
  std::string ct;         // total concentration code, for I
  std::vector<ring> rings;
};

// Writes the polygons, projected, as a shapefile with POLY_TYPE and CT.
// Returns false (with a line on stderr) when GDAL cannot.
bool write_sigrid_shapefile(const std::string& path, const std::vector<sigrid_polygon>& polygons);

// Writes a 304 x 448 byte GeoTIFF on the 25 km polar grid; `value` gives
// the byte of a pixel from the longitude/latitude of its centre.
bool write_polar_geotiff(const std::string& path, int (*value)(double lon, double lat, void* context),
                         void* context);

}  // namespace icecomp_example_charts
