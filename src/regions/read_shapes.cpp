/*
 * Streams the first layer of a vector file to a callback as runs of longitude and latitude points.
 * read_shapes opens the layer, settles the label field and the transformation, then passes each
 * feature's geometry to a part_sink. The sink breaks nested geometries down to single lines and
 * rings, transforms them and calls back once for each unbroken run. Nothing is collected, so parts
 * already delivered stay delivered when a later read fails.
 */
#include "regions/read_shapes.h"

#include <ogr_geometry.h>
#include <ogrsf_frmts.h>

#include <memory>
#include <vector>

#include "base/fatal_error.h"
#include "geodata/dataset.h"

namespace icecomp::regions {

namespace {

// Carries what stays the same for the whole layer, the current feature's number and label, and
// point buffers reused from curve to curve.
struct part_sink {
  OGRCoordinateTransformation& to_lonlat;
  icecomp_shape_callback callback;
  void* context;
  int64_t feature = 0;
  std::string label;
  std::vector<double> lon, lat;

  void curve(const OGRSimpleCurve& c, int32_t kind) {
    const int n = c.getNumPoints();
    if (n < 2) return;
    lon.resize(static_cast<size_t>(n));
    lat.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
      lon[static_cast<size_t>(k)] = c.getX(k);
      lat[static_cast<size_t>(k)] = c.getY(k);
    }
    std::vector<int> ok(static_cast<size_t>(n));
    // Transforms in place and notes success for each point; those marks, not the overall result,
    // decide what is kept.
    to_lonlat.Transform(n, lon.data(), lat.data(), nullptr, ok.data());
    // Points the transformation cannot reach split the part.
    size_t start = 0;
    // Runs one step past the end so that the last run is closed as well. With marks 1 1 0 1 1 1
    // the parts are points 0..1 and 3..5; a run of a single point is dropped. Pieces of a split
    // ring keep the ring's kind.
    for (size_t k = 0; k <= lon.size(); ++k) {
      if (k < lon.size() && ok[k]) continue;
      if (k - start >= 2) {
        // The part points into the sink's buffers and label, which the next curve or feature
        // overwrites, so a callback has to copy what it wants to keep.
        const icecomp_shape_part part{kind,      feature,      lon.data() + start, lat.data() + start,
                                      k - start, label.c_str()};
        callback(context, &part);
      }
      start = k + 1;
    }
  }

  void geometry(const OGRGeometry& g) {
    // Flattening drops the Z and M variants of a type, so lines and polygons with heights take the
    // same cases.
    switch (wkbFlatten(g.getGeometryType())) {
      case wkbLineString:
      case wkbLinearRing:
        curve(*g.toLineString(), icecomp_shape_line);
        return;
      case wkbPolygon: {
        const OGRPolygon& p = *g.toPolygon();
        if (p.getExteriorRing() != nullptr) curve(*p.getExteriorRing(), icecomp_shape_outer_ring);
        for (int k = 0; k < p.getNumInteriorRings(); ++k) curve(*p.getInteriorRing(k), icecomp_shape_hole);
        return;
      }
      case wkbMultiLineString:
      case wkbMultiPolygon:
      case wkbGeometryCollection: {
        const OGRGeometryCollection& c = *g.toGeometryCollection();
        for (int k = 0; k < c.getNumGeometries(); ++k) geometry(*c.getGeometryRef(k));
        return;
      }
      default:
        // Curved shapes are replaced by a straight-line approximation, a new geometry owned here,
        // and sent through this method again. Points and other types without curves yield nothing.
        if (g.hasCurveGeometry()) {
          std::unique_ptr<OGRGeometry> linear(g.getLinearGeometry());
          if (linear) geometry(*linear);
        }
        return;
    }
  }
};

}  // namespace

void read_shapes(const std::string& path, const std::string& label_field, icecomp_shape_callback callback,
                 void* context) {
  geodata::dataset_ptr dataset;
  try {
    dataset = geodata::open_dataset(path, geodata::dataset_kind::vector);
  } catch (const fatal_error& e) {
    std::string message = e.message();
    if (const size_t hint = message.rfind("; give a chart"); hint != std::string::npos) message.resize(hint);
    throw fatal_error(e.status(), path, message + "; give a line or polygon layer GDAL reads");
  }
  if (dataset->GetLayerCount() < 1) fail(path, "holds no layer; give a line or polygon layer");
  OGRLayer& layer = *dataset->GetLayer(0);
  int label = -1;
  OGRFeatureDefn& defn = *layer.GetLayerDefn();
  if (!label_field.empty()) {
    label = defn.GetFieldIndex(label_field.c_str());
    if (label < 0) fail(path, "has no field '" + label_field + "' to label the regions with");
  } else {
    for (int k = 0; k < defn.GetFieldCount() && label < 0; ++k) {
      if (defn.GetFieldDefn(k)->GetType() == OFTString) label = k;
    }
  }
  OGRSpatialReference srs = geodata::layer_srs(layer, path);
  OGRSpatialReference wgs84;
  wgs84.SetWellKnownGeogCS("WGS84");
  // Asks for longitude before latitude. WGS 84 by its own definition puts latitude first, which
  // would swap the two buffers the sink fills.
  wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  std::unique_ptr<OGRCoordinateTransformation> to_lonlat(OGRCreateCoordinateTransformation(&srs, &wgs84));
  if (!to_lonlat) fail(path, "lies in a system PROJ cannot transform to longitude and latitude");

  part_sink sink{*to_lonlat, callback, context, 0, {}, {}, {}};
  layer.ResetReading();
  // A damaged file ends the loop early as if the layer ended there, so each
  // read is checked; only the read, as PROJ reports the points it cannot
  // transform (which split a part) as failures too.
  const auto next = [&] {
    const uint64_t read_mark = geodata::gdal_failure_mark();
    std::unique_ptr<OGRFeature> f(layer.GetNextFeature());
    geodata::fail_on_gdal_failure_since(read_mark, path);
    return f;
  };
  for (std::unique_ptr<OGRFeature> f = next(); f; f = next()) {
    // Set anew for each feature, so one without a value gets "" and not the label of the feature
    // before it.
    sink.label = label >= 0 && f->IsFieldSetAndNotNull(label) ? f->GetFieldAsString(label) : "";
    if (const OGRGeometry* g = f->GetGeometryRef(); g != nullptr) sink.geometry(*g);
    // Features without a geometry are counted too, so the number is the feature's place in the
    // reading order.
    ++sink.feature;
  }
}

}  // namespace icecomp::regions
