/*
 * Builds one plan of regions in two forms, a raster of codes and a set of polygons, so that tests
 * can hold either against the same rule. plan_code is that rule for a single point; plan_raster
 * asks it at each pixel centre, while plan_polygons states the borders again as rings, so a change
 * to the plan has to be made in both. distance_to_plan_border_km tells how near a point lies to
 * the borders.
 */
#include "mask_fixture.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace icecomp::testing {

int plan_code(double lon, double lat) {
  // fmod keeps the sign of its argument, so adding 360 and reducing again brings any longitude
  // into 0 up to 360: -30 becomes 330, and 390 becomes 30.
  const double east = std::fmod(std::fmod(lon, 360.0) + 360.0, 360.0);
  // The tests run from north to south, so a point on a parallel belongs to the region north of it.
  if (lat >= 75) return 1;
  if (lat >= 60) return east < 180 ? 2 : 3;
  if (lat >= 45 && east < 90) return 9;
  return 0;
}

raster_spec plan_raster(const std::string& srs_wkt, bool flags) {
  constexpr int kSize = 448;
  constexpr double kPixel = 25000.0;
  // Half the grid's width, -5600 km, which puts the projection's origin on a corner shared by four
  // pixels. No pixel centre falls on the pole, where longitude has no meaning.
  const double origin = -kPixel * kSize / 2;
  raster_spec r;
  r.srs_wkt = srs_wkt;
  r.transform = {origin, kPixel, 0, -origin, 0, -kPixel};
  r.width = r.height = kSize;
  r.type = "Int16";
  OGRSpatialReference polar, lonlat;
  polar.importFromWkt(srs_wkt.c_str());
  // Keeps x before y and longitude before latitude. Without it GDAL 3 follows the authority's axis
  // order, WGS84 would give latitude first, and plan_code would get its arguments swapped. It has
  // to be set before the transformation is made.
  polar.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  lonlat.SetWellKnownGeogCS("WGS84");
  lonlat.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  std::unique_ptr<OGRCoordinateTransformation> to_lonlat(OGRCreateCoordinateTransformation(&polar, &lonlat));
  for (int row = 0; row < kSize; ++row) {
    for (int col = 0; col < kSize; ++col) {
      // The pixel's centre in metres, rows counted from the top: the first is at -5587500,
      // 5587500. Transform then overwrites x and y with longitude and latitude.
      double x = origin + kPixel * (col + 0.5), y = -origin - kPixel * (row + 0.5);
      to_lonlat->Transform(1, &x, &y);
      r.values.push_back(plan_code(x, y));
    }
  }
  if (flags) r.metadata = {{"flag_values", kPlanFlagValues}, {"flag_meanings", kPlanFlagMeanings}};
  return r;
}

polygon_layer_spec plan_polygons(const std::string& srs_wkt, const std::string& driver) {
  polygon_layer_spec spec;
  spec.driver = driver;
  spec.srs_wkt = srs_wkt;
  spec.field_names = {"name"};
  // The names match the words in kPlanFlagMeanings; "outside" has no polygon.
  spec.features = {
      {"POLYGON ((" + parallel_ring(srs_wkt, 75, 720) + "))", {{"name", "Central"}}},
      {"POLYGON ((" + lon_lat_box_ring(srs_wkt, 0, 60, 180, 75, 360) + "))", {{"name", "East"}}},
      {"POLYGON ((" + lon_lat_box_ring(srs_wkt, 180, 60, 360, 75, 360) + "))", {{"name", "West"}}},
      {"POLYGON ((" + lon_lat_box_ring(srs_wkt, 0, 44, 90, 60, 180) + "))", {{"name", "land"}}},
  };
  return spec;
}

double distance_to_plan_border_km(double lon, double lat) {
  constexpr double kKmPerDegree = 111.2;
  double d = std::min(std::abs(lat - 75), std::abs(lat - 60)) * kKmPerDegree;
  const double east = std::fmod(std::fmod(lon, 360.0) + 360.0, 360.0);
  // 360 is listed beside 0 so that a point at 359 E counts as one degree away, not 359. At 60 N
  // that degree is 111.2 * cos 60 = 55.6 km. The meridians count at every latitude, even where
  // they part no regions, which can only make the result smaller.
  for (const double meridian : {0.0, 90.0, 180.0, 360.0}) {
    d = std::min(d, std::abs(east - meridian) * kKmPerDegree * std::cos(lat * M_PI / 180));
  }
  return d;
}

}  // namespace icecomp::testing
