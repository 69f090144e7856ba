/*
 * Turns the region codes and land cells of the geography into the output files. The raster works
 * from pixel to cell, projecting each pixel centre back to longitude and latitude, while the
 * polygon layers trace cell sets with outline_cells and hand the rings to one shared writer.
 * GDAL's drivers must be registered before any of the GDAL outputs is written. Detected failures
 * end in a runtime_error.
 */
#include "write_layers.h"

#include <gdal_priv.h>
#include <ogr_geometry.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cell_outline.h"
#include "region_plan.h"

namespace icecomp_example {

namespace {

// 180 rows of 0.25 degrees end at 45 N. The raster holds the same limit as a separate test against
// 45.0, so the two must change together.
constexpr int kGridRows = 180;    // the composite grid, to 45 N
constexpr int kCoastRows = 184;   // a little past it, so that maps cut the coast at 45 N
constexpr int kRasterSize = 448;  // pixels each way
constexpr double kPixelMetres = 25000.0;

struct dataset_closer {
  void operator()(GDALDataset* d) const { GDALClose(d); }
};
using dataset_ptr = std::unique_ptr<GDALDataset, dataset_closer>;

[[noreturn]] void failed(const std::string& path, const std::string& what) {
  throw std::runtime_error("cannot write '" + path + "': " + what + ": " + CPLGetLastErrorMsg());
}

OGRSpatialReference srs_of(int epsg) {
  OGRSpatialReference srs;
  if (srs.importFromEPSG(epsg) != OGRERR_NONE)
    throw std::runtime_error("EPSG:" + std::to_string(epsg) + " unknown");
  // EPSG:4326 officially puts latitude first; this keeps x as longitude and y as latitude, as the
  // transforms and points below assume.
  srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

dataset_ptr create(const std::string& path, const char* driver_name, int cols, int rows, GDALDataType type) {
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driver_name);
  if (driver == nullptr) failed(path, std::string("no GDAL driver ") + driver_name);
  // The GeoJSON driver does not create over an existing file, so an earlier output goes first; the
  // result is ignored because there may be none.
  VSIUnlink(path.c_str());
  dataset_ptr d(driver->Create(path.c_str(), cols, rows, cols > 0 ? 1 : 0, type, nullptr));
  if (!d) failed(path, "creating it");
  return d;
}

// 90.0 gives row 1, 89.75 row 2 and 45.0 row 181: a point on a row edge belongs to the row south
// of it.
int cell_row(double lat) { return static_cast<int>(std::floor((90.0 - lat) / 0.25)) + 1; }
int cell_col(double lon) {
  double east = std::fmod(lon, 360.0);
  if (east < 0) east += 360.0;
  // A tiny negative longitude plus 360 can round to exactly 360.0, which would give column 1441;
  // the min keeps it at 1440. An ordinary case: -0.1 becomes 359.9, index 1439, column 1440.
  return std::min(static_cast<int>(east / 0.25), 1439) + 1;
}

// One polygon layer of the rings of several cell sets, each set one
// feature; `place` turns a lattice point into the layer's coordinates.
struct ring_feature {
  int code;
  std::string name;
  std::vector<lattice_ring> rings;
};

void write_rings(const std::string& path, OGRSpatialReference srs, std::vector<ring_feature> features,
                 const std::function<OGRPoint(lattice_point)>& place, bool with_code) {
  dataset_ptr d = create(path, "GeoJSON", 0, 0, GDT_Unknown);
  OGRLayer* layer = d->CreateLayer("layer", &srs, wkbMultiPolygon, nullptr);
  if (layer == nullptr) failed(path, "creating the layer");
  if (with_code) {
    OGRFieldDefn code("code", OFTInteger);
    layer->CreateField(&code);
  }
  OGRFieldDefn name("name", OFTString);
  layer->CreateField(&name);
  for (ring_feature& f : features) {
    std::vector<OGRGeometry*> polygons;
    for (const lattice_ring& ring : f.rings) {
      auto r = std::make_unique<OGRLinearRing>();
      for (const lattice_point p : ring) {
        const OGRPoint at = place(p);
        const int n = r->getNumPoints();
        // Exact comparison is enough for points that place has rounded to the same values; without
        // this step the pole would leave a run of zero-length sides.
        if (n > 0 && r->getX(n - 1) == at.getX() && r->getY(n - 1) == at.getY()) continue;
        r->addPoint(at.getX(), at.getY());
      }
      if (r->getNumPoints() < 4) continue;  // a ring on the pole alone
      r->closeRings();
      // Raw pointers, because addRingDirectly takes over the ring and organizePolygons takes over
      // the polygons, though not the array holding them.
      auto polygon = new OGRPolygon();
      polygon->addRingDirectly(r.release());
      polygons.push_back(polygon);
    }
    if (polygons.empty()) continue;
    int valid = 0;
    const char* options[] = {"METHOD=ONLY_CCW", nullptr};
    std::unique_ptr<OGRGeometry> organised(OGRGeometryFactory::organizePolygons(
        polygons.data(), static_cast<int>(polygons.size()), &valid, options));
    // forceToMultiPolygon consumes its argument, hence the release; a lone polygon is wrapped to
    // match the layer's type.
    std::unique_ptr<OGRGeometry> multi(OGRGeometryFactory::forceToMultiPolygon(organised.release()));
    OGRFeature feature(layer->GetLayerDefn());
    if (with_code) feature.SetField("code", f.code);
    feature.SetField("name", f.name.c_str());
    feature.SetGeometry(multi.get());
    if (layer->CreateFeature(&feature) != OGRERR_NONE) failed(path, "writing a feature");
  }
  d.reset();
}

}  // namespace

void write_region_raster(const std::string& path, const geography& geo) {
  const OGRSpatialReference polar = srs_of(3413);
  const OGRSpatialReference lonlat = srs_of(4326);
  std::unique_ptr<OGRCoordinateTransformation> to_lonlat(OGRCreateCoordinateTransformation(&polar, &lonlat));
  // -25000 * 448 / 2 = -5600000 m, which puts the pole at the corner shared by the four middle
  // pixels.
  const double origin = -kPixelMetres * kRasterSize / 2;
  std::vector<int16_t> codes(static_cast<size_t>(kRasterSize) * kRasterSize);
  std::vector<double> x(kRasterSize), y(kRasterSize);
  for (int r = 0; r < kRasterSize; ++r) {
    for (int c = 0; c < kRasterSize; ++c) {
      x[c] = origin + kPixelMetres * (c + 0.5);
      y[c] = -origin - kPixelMetres * (r + 0.5);
    }
    std::vector<int> ok(kRasterSize);
    // Overwrites x and y in place with longitude and latitude, which is why both are refilled for
    // every row; ok tells success point by point.
    to_lonlat->Transform(kRasterSize, x.data(), y.data(), nullptr, ok.data());
    for (int c = 0; c < kRasterSize; ++c) {
      // The bound is strict since 45.0 itself would fall in row 181. Points that failed to
      // transform do not reach cell_col or cell_row.
      const bool on_grid = ok[c] && y[c] > 45.0;
      codes[static_cast<size_t>(r) * kRasterSize + c] =
          static_cast<int16_t>(on_grid ? region_of_cell(geo, cell_col(x[c]), cell_row(y[c])) : kOutsideCode);
    }
  }
  dataset_ptr d = create(path, "GTiff", kRasterSize, kRasterSize, GDT_Int16);
  double transform[6] = {origin, kPixelMetres, 0, -origin, 0, -kPixelMetres};
  d->SetGeoTransform(transform);
  d->SetSpatialRef(&polar);
  GDALRasterBand* band = d->GetRasterBand(1);
  std::string values, meanings;
  for (const region_entry& e : kRegionPlan) {
    if (!values.empty()) {
      values += ' ';
      meanings += ' ';
    }
    values += std::to_string(e.code);
    // Spaces separate the entries of the list, so those within a name become underscores: Bering
    // Sea is written Bering_Sea.
    for (const char* ch = e.name; *ch != '\0'; ++ch) meanings += *ch == ' ' ? '_' : *ch;
  }
  band->SetMetadataItem("flag_values", values.c_str());
  band->SetMetadataItem("flag_meanings", meanings.c_str());
  if (band->RasterIO(GF_Write, 0, 0, kRasterSize, kRasterSize, codes.data(), kRasterSize, kRasterSize,
                     GDT_Int16, 0, 0) != CE_None) {
    failed(path, "writing the codes");
  }
  d.reset();
}

void write_region_names(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) throw std::runtime_error("cannot write '" + path + "'");
  for (const region_entry& e : kRegionPlan) std::fprintf(f, "%d,%s\n", e.code, e.name);
  // Buffered lines may reach the disk only here, so a full disk can first show up as a failed
  // close.
  if (std::fclose(f) != 0) throw std::runtime_error("cannot write '" + path + "'");
}

void write_region_polygons(const std::string& path, const geography& geo) {
  const OGRSpatialReference polar = srs_of(3413);
  const OGRSpatialReference lonlat = srs_of(4326);
  std::unique_ptr<OGRCoordinateTransformation> to_polar(OGRCreateCoordinateTransformation(&lonlat, &polar));
  std::vector<ring_feature> features;
  for (const region_entry& e : kRegionPlan) {
    if (e.code == kOutsideCode || e.code == kLandCode) continue;  // no sea region: no polygon
    features.push_back({e.code, e.name, outline_cells(kGridRows, [&](int col, int row) {
                          return region_of_cell(geo, col, row) == e.code;
                        })});
  }
  write_rings(
      path, polar, std::move(features),
      [&](lattice_point p) {
        double x = lattice_lon(p), y = lattice_lat(p);
        to_polar->Transform(1, &x, &y);
        // Whole metres: the pole's many lattice points become one.
        return OGRPoint(std::round(x), std::round(y));
      },
      true);
}

void write_coast_polygons(const std::string& path, const geography& geo) {
  const OGRSpatialReference lonlat = srs_of(4326);
  std::vector<lattice_ring> rings =
      outline_cells(kCoastRows, [&](int col, int row) { return geo.land(col, row); });
  for (lattice_ring& ring : rings) {
    int lowest = ring.front().x;
    for (const lattice_point p : ring) lowest = std::min(lowest, p.x);
    // Shift the ring whole by turns of 360 degrees (1440 columns) so that
    // its westernmost point lies within -180..180.
    int shift = 0;
    while (lowest + shift >= 720) shift -= 1440;
    while (lowest + shift < -720) shift += 1440;
    // A lowest x of 1400 gets shift -1440 and becomes -40, that is 10 W. Adding one shift to every
    // point keeps the ring free of jumps, though its eastern end may pass 180.
    for (lattice_point& p : ring) p.x += shift;
  }
  write_rings(
      path, lonlat, {{kLandCode, "land", std::move(rings)}},
      [](lattice_point p) { return OGRPoint(lattice_lon(p), lattice_lat(p)); }, false);
}

}  // namespace icecomp_example
