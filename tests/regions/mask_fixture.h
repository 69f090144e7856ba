// Hand-made region masks for the region tests: one plan of regions in
// longitude and latitude, written as a raster of codes on a polar
// stereographic grid and as polygons, with GDAL.
#pragma once

#include <string>
#include <vector>

#include "gdal_fixtures/gdal_fixtures.h"

namespace icecomp::testing {

// Code 1 "Central" north of 75 N; between 60 and 75 N code 2 "East" for
// 0..180 E and code 3 "West" for 180..360 E; code 9 "land" south of 60 N
// between 0 and 90 E; code 0 "outside" elsewhere.
int plan_code(double lon, double lat);
inline constexpr const char* kPlanFlagValues = "0 1 2 3 9";
inline constexpr const char* kPlanFlagMeanings = "outside Central East West land";

// The plan as Int16 codes on a 448 x 448 grid of 25 km in `srs_wkt` (a
// polar stereographic system centred on the pole), with the flags on the
// band unless `flags` is false.
raster_spec plan_raster(const std::string& srs_wkt, bool flags = true);

// The plan's regions (and its land) as polygons in `srs_wkt`, field "name".
polygon_layer_spec plan_polygons(const std::string& srs_wkt, const std::string& driver = "GeoJSON");

// Distance from a point to the nearest border of the plan, km.
double distance_to_plan_border_km(double lon, double lat);

}  // namespace icecomp::testing
