/*
 * Builds small vector layers and one-band rasters through GDAL, and makes the projected rings, as
 * coordinate text, that can serve as polygon geometry. Both writers register the drivers, create
 * or open a data set, fill it from the spec and close it on leaving, so the data set is closed
 * before the caller reads the path. The ring makers lay out points in longitude and latitude and
 * hand them to one projection helper. The wrapped GDAL failures surface as std::runtime_error, so
 * a broken fixture stops its test early.
 */
#include "gdal_fixtures.h"

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <memory>
#include <sstream>
#include <stdexcept>

namespace icecomp::testing {

namespace {

void start() {
  // The static's initializer runs once per process, so each entry point may call this freely and
  // the drivers are registered a single time.
  static const bool started = [] {
    GDALAllRegister();
    return true;
  }();
  (void)started;
}

// Deleter for the data set pointers: GDALClose flushes pending writes, and it runs on a throw as
// well as on a normal return.
struct closer {
  void operator()(GDALDataset* d) const { GDALClose(GDALDataset::ToHandle(d)); }
};

[[noreturn]] void failed(const std::string& what, const std::string& path) {
  throw std::runtime_error("fixture " + path + ": " + what + " (" + CPLGetLastErrorMsg() + ")");
}

OGRSpatialReference srs_of(const std::string& wkt) {
  OGRSpatialReference srs;
  if (srs.importFromWkt(wkt.c_str()) != OGRERR_NONE) throw std::runtime_error("fixture: bad WKT " + wkt);
  // EPSG:4326 puts latitude first by definition; this strategy keeps x as longitude and y as
  // latitude, the order in which the rings are built.
  srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

std::string to_wkt(const OGRSpatialReference& srs) {
  // GDAL allocates the text, so it is copied into a string and then released with CPLFree, not
  // delete.
  char* text = nullptr;
  srs.exportToWkt(&text);
  std::string wkt = text;
  CPLFree(text);
  return wkt;
}

// Longitude/latitude points into `srs_wkt`, as "x y" pairs.
std::string project_ring(const std::string& srs_wkt, std::vector<double> lon, std::vector<double> lat) {
  OGRSpatialReference wgs84 = srs_of(wgs84_wkt());
  OGRSpatialReference target = srs_of(srs_wkt);
  std::unique_ptr<OGRCoordinateTransformation> t(OGRCreateCoordinateTransformation(&wgs84, &target));
  if (!t) throw std::runtime_error("fixture: no transformation");
  // Transforms in place: afterwards lon holds x and lat holds y, which is why both vectors are
  // taken by value.
  t->Transform(lon.size(), lon.data(), lat.data());
  std::ostringstream out;
  // 17 significant digits let a double survive the trip through text, so equal first and last
  // points stay equal in the WKT.
  out.precision(17);
  for (size_t k = 0; k < lon.size(); ++k) out << (k ? ", " : "") << lon[k] << ' ' << lat[k];
  return out.str();
}

}  // namespace

std::string wkt_of_epsg(int epsg) {
  start();
  OGRSpatialReference srs;
  if (srs.importFromEPSG(epsg) != OGRERR_NONE)
    throw std::runtime_error("fixture: no EPSG " + std::to_string(epsg));
  return to_wkt(srs);
}

std::string wgs84_wkt() { return wkt_of_epsg(4326); }
std::string polar_stereo_wkt() { return wkt_of_epsg(3411); }

void write_polygon_layer(const std::string& path, const polygon_layer_spec& spec) {
  start();
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(spec.driver.c_str());
  if (driver == nullptr) failed("no driver " + spec.driver, path);
  // The driver only matters when creating; opening for update lets GDAL recognise the format. Zero
  // sizes and bands with GDT_Unknown ask for a vector-only data set.
  std::unique_ptr<GDALDataset, closer> ds(
      spec.add_to_existing ? GDALDataset::Open(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE)
                           : driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  if (!ds) failed("cannot create", path);
  // Stays null when the spec has no system, and the layer is then created without one.
  std::unique_ptr<OGRSpatialReference> srs;
  if (!spec.srs_wkt.empty()) srs = std::make_unique<OGRSpatialReference>(srs_of(spec.srs_wkt));
  OGRLayer* layer = ds->CreateLayer(spec.layer_name.c_str(), srs.get(), wkbUnknown, nullptr);
  if (layer == nullptr) failed("cannot create the layer", path);
  for (const std::string& name : spec.field_names) {
    OGRFieldDefn field(name.c_str(), OFTString);
    if (layer->CreateField(&field) != OGRERR_NONE) failed("cannot create field " + name, path);
  }
  for (const fixture_feature& f : spec.features) {
    std::unique_ptr<OGRFeature> feature(OGRFeature::CreateFeature(layer->GetLayerDefn()));
    for (const auto& [name, value] : f.fields) feature->SetField(name.c_str(), value.c_str());
    OGRGeometry* geometry = nullptr;
    if (OGRGeometryFactory::createFromWkt(f.wkt.c_str(), nullptr, &geometry) != OGRERR_NONE) {
      failed("bad WKT " + f.wkt, path);
    }
    // The feature takes ownership of the geometry, so it must not be freed here.
    feature->SetGeometryDirectly(geometry);
    if (layer->CreateFeature(feature.get()) != OGRERR_NONE) failed("cannot write a feature", path);
  }
}

void write_raster(const std::string& path, const raster_spec& spec) {
  start();
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(spec.driver.c_str());
  if (driver == nullptr) failed("no driver " + spec.driver, path);
  const GDALDataType type = GDALGetDataTypeByName(spec.type.c_str());
  std::unique_ptr<GDALDataset, closer> ds(
      driver->Create(path.c_str(), spec.width, spec.height, 1, type, nullptr));
  if (!ds) failed("cannot create", path);
  std::array<double, 6> transform = spec.transform;
  ds->SetGeoTransform(transform.data());
  if (!spec.srs_wkt.empty()) {
    OGRSpatialReference srs = srs_of(spec.srs_wkt);
    ds->SetSpatialRef(&srs);
  }
  GDALRasterBand* band = ds->GetRasterBand(1);
  if (spec.nodata) band->SetNoDataValue(*spec.nodata);
  if (spec.scale) band->SetScale(*spec.scale);
  if (spec.offset) band->SetOffset(*spec.offset);
  for (const auto& [key, value] : spec.metadata) band->SetMetadataItem(key.c_str(), value.c_str());
  std::vector<double> values = spec.values;
  // RasterIO reads width · height doubles from the buffer, so the count has to match first.
  // Widening each factor before multiplying avoids int overflow.
  if (values.size() != size_t(spec.width) * size_t(spec.height))
    failed("values do not fill the raster", path);
  // The buffer is always Float64 and GDAL converts to the band's type; zero spacings mean tightly
  // packed rows.
  if (band->RasterIO(GF_Write, 0, 0, spec.width, spec.height, values.data(), spec.width, spec.height,
                     GDT_Float64, 0, 0, nullptr) != CE_None) {
    failed("cannot write the values", path);
  }
}

std::string parallel_ring(const std::string& srs_wkt, double lat, int points) {
  std::vector<double> lon, la;
  for (int k = 0; k <= points; ++k) {
    // The last point repeats -180 exactly instead of reaching +180, so the ring closes on
    // identical coordinates. With 4 points the longitudes are -180, -90, 0, 90, -180.
    lon.push_back(k == points ? -180.0 : -180.0 + 360.0 * k / points);
    la.push_back(lat);
  }
  return project_ring(srs_wkt, lon, la);
}

std::string lon_lat_box_ring(const std::string& srs_wkt, double west, double south, double east, double north,
                             int steps) {
  std::vector<double> lon, lat;
  // Emits a side's start but not its end, which the next side supplies, so corners are not
  // doubled. From south 50 to north 60 in 2 steps it gives 50 and 55; four sides and the closing
  // point make 4 · steps + 1 points.
  auto side = [&](double x0, double y0, double x1, double y1) {
    for (int k = 0; k < steps; ++k) {
      lon.push_back(x0 + (x1 - x0) * k / steps);
      lat.push_back(y0 + (y1 - y0) * k / steps);
    }
  };
  side(west, south, west, north);
  side(west, north, east, north);
  side(east, north, east, south);
  side(east, south, west, south);
  lon.push_back(west);
  lat.push_back(south);
  return project_ring(srs_wkt, lon, lat);
}

// The marker goes unescaped into a single-quoted Python string, so it must hold no quote or
// backslash. The file is written before the band is filled, and CDATA keeps the code from being
// parsed as XML.
std::string python_pixel_function(const std::string& marker, int value) {
  return "    <PixelFunctionType>mark</PixelFunctionType>\n"
         "    <PixelFunctionLanguage>Python</PixelFunctionLanguage>\n"
         "    <PixelFunctionCode><![CDATA[\n"
         "def mark(in_ar, out_ar, xoff, yoff, xsize, ysize, raster_xsize, raster_ysize, buf_radius, gt, "
         "**kwargs):\n"
         "    open('" +
         marker + "', 'w').write('ran')\n    out_ar[:] = " + std::to_string(value) +
         "\n"
         "]]></PixelFunctionCode>\n";
}

}  // namespace icecomp::testing
