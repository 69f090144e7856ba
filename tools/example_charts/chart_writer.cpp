/*
 * Writes polygon charts and a raster through GDAL, both in the same polar projection. The
 * shapefile writer projects each ring point from longitude/latitude to polar metres; the GeoTIFF
 * writer goes the other way, from each pixel centre to longitude/latitude, and asks the caller's
 * function for the byte. Either one reports a failed step through failed and returns false. GDAL's
 * drivers must be registered before the first call.
 */
#include "chart_writer.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <cstdio>
#include <memory>

namespace icecomp_example_charts {

namespace {

// GDALClose also flushes what GDAL still holds in memory, so a file is complete only once its
// dataset_ptr has gone out of scope.
struct closer {
  void operator()(GDALDataset* d) const { GDALClose(GDALDataset::ToHandle(d)); }
};
using dataset_ptr = std::unique_ptr<GDALDataset, closer>;
struct transform_deleter {
  void operator()(OGRCoordinateTransformation* t) const { OGRCoordinateTransformation::DestroyCT(t); }
};

// EPSG:3411, the Hughes ellipsoid grid of the 25 km concentration products.
OGRSpatialReference polar_srs() {
  OGRSpatialReference srs;
  srs.importFromEPSG(3411);
  srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

OGRSpatialReference lon_lat_srs() {
  OGRSpatialReference srs;
  srs.SetWellKnownGeogCS("WGS84");
  // Without this GDAL 3 follows the authority's axis order, latitude first for WGS84, and the x =
  // longitude, y = latitude used below would be swapped.
  srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

// Returns false so that a caller can report and leave in one statement. Call it before another
// GDAL call can replace the last error message.
bool failed(const std::string& path, const char* what) {
  std::fprintf(stderr, "icecomp-example-charts: %s: %s (%s)\n", path.c_str(), what, CPLGetLastErrorMsg());
  return false;
}

}  // namespace

bool write_sigrid_shapefile(const std::string& path, const std::vector<sigrid_polygon>& polygons) {
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
  if (driver == nullptr) return failed(path, "no shapefile driver");
  // No size, no bands and an unknown pixel type are how GDAL is asked for a dataset that holds
  // only vector layers.
  dataset_ptr ds(driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  if (!ds) return failed(path, "cannot be created");
  OGRSpatialReference polar = polar_srs();
  const OGRSpatialReference geographic = lon_lat_srs();
  std::unique_ptr<OGRCoordinateTransformation, transform_deleter> to_polar(
      OGRCreateCoordinateTransformation(&geographic, &polar));
  OGRLayer* layer = ds->CreateLayer("chart", &polar, wkbPolygon, nullptr);
  if (layer == nullptr || !to_polar) return failed(path, "no layer");
  for (const char* name : {"POLY_TYPE", "CT"}) {
    OGRFieldDefn field(name, OFTString);
    field.SetWidth(2);
    if (layer->CreateField(&field) != OGRERR_NONE) return failed(path, "no field");
  }
  for (const sigrid_polygon& p : polygons) {
    OGRPolygon polygon;
    for (const ring& r : p.rings) {
      OGRLinearRing linear;
      for (const lon_lat& point : r) {
        double x = point.lon, y = point.lat;
        // Overwrites x and y in place: degrees go in, metres come out.
        to_polar->Transform(1, &x, &y);
        linear.addPoint(x, y);
      }
      // The first ring added becomes the outline and later ones holes, so the order of p.rings
      // matters. addRing stores a copy, which lets linear end with each pass.
      polygon.addRing(&linear);
    }
    std::unique_ptr<OGRFeature> feature(OGRFeature::CreateFeature(layer->GetLayerDefn()));
    feature->SetField("POLY_TYPE", p.poly_type.c_str());
    feature->SetField("CT", p.ct.c_str());
    feature->SetGeometry(&polygon);
    if (layer->CreateFeature(feature.get()) != OGRERR_NONE)
      return failed(path, "a polygon cannot be written");
  }
  return true;
}

bool write_polar_geotiff(const std::string& path, int (*value)(double, double, void*), void* context) {
  constexpr int kWidth = 304, kHeight = 448;
  // Top left corner and pixel size in metres; the step in y is negative because row 0 is the top
  // row.
  double transform[6] = {-3850000.0, 25000.0, 0.0, 5850000.0, 0.0, -25000.0};
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
  if (driver == nullptr) return failed(path, "no GeoTIFF driver");
  const char* options[] = {"COMPRESS=DEFLATE", nullptr};
  dataset_ptr ds(driver->Create(path.c_str(), kWidth, kHeight, 1, GDT_Byte, const_cast<char**>(options)));
  if (!ds) return failed(path, "cannot be created");
  OGRSpatialReference polar = polar_srs();
  const OGRSpatialReference geographic = lon_lat_srs();
  ds->SetSpatialRef(&polar);
  ds->SetGeoTransform(transform);
  std::unique_ptr<OGRCoordinateTransformation, transform_deleter> to_lon_lat(
      OGRCreateCoordinateTransformation(&polar, &geographic));
  if (!to_lon_lat) return failed(path, "no transformation");
  std::vector<uint8_t> pixels(size_t{kWidth} * kHeight);
  for (int row = 0; row < kHeight; ++row) {
    for (int col = 0; col < kWidth; ++col) {
      // The half steps give the pixel's centre: row 0, column 0 lies at x = -3837500, y = 5837500.
      double x = transform[0] + (col + 0.5) * transform[1], y = transform[3] + (row + 0.5) * transform[5];
      to_lon_lat->Transform(1, &x, &y);
      // The cast keeps only the low eight bits, so the function has to return 0..255.
      pixels[size_t(row) * kWidth + size_t(col)] = static_cast<uint8_t>(value(x, y, context));
    }
  }
  GDALRasterBand* band = ds->GetRasterBand(1);
  // These bytes are flags, not percentages, and must match what the caller's function returns for
  // such pixels.
  band->SetMetadataItem("flag_values", "251 252 253 254 255");
  band->SetMetadataItem("flag_meanings", "pole_hole lake coast land missing");
  band->SetMetadataItem("units", "percent");
  if (band->RasterIO(GF_Write, 0, 0, kWidth, kHeight, pixels.data(), kWidth, kHeight, GDT_Byte, 0, 0,
                     nullptr) != CE_None) {
    return failed(path, "cannot be written");
  }
  return true;
}

}  // namespace icecomp_example_charts
