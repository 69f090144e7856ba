#include "geodata/dataset.h"

#include <cpl_error.h>
#include <ogrsf_frmts.h>

#include <mutex>

#include "base/fatal_error.h"

namespace icecomp::geodata {

namespace {

thread_local std::string last_message;

// Keeps GDAL's errors for our own message; warnings (a missing .prj
// sidecar, an unknown metadata item) are not the user's business here.
void CPL_STDCALL keep_error(CPLErr level, CPLErrorNum, const char* text) {
  if (level >= CE_Failure && text != nullptr) last_message = text;
}

}  // namespace

void dataset_closer::operator()(GDALDataset* dataset) const {
  if (dataset != nullptr) GDALClose(GDALDataset::ToHandle(dataset));
}

void start_gdal() {
  static std::once_flag once;
  std::call_once(once, [] {
    GDALAllRegister();
    CPLSetErrorHandler(keep_error);
  });
}

std::string last_gdal_message() { return last_message; }

dataset_ptr open_dataset(const std::string& path, dataset_kind kind) {
  start_gdal();
  last_message.clear();
  const unsigned kinds = kind == dataset_kind::raster   ? GDAL_OF_RASTER
                         : kind == dataset_kind::vector ? GDAL_OF_VECTOR
                                                        : GDAL_OF_RASTER | GDAL_OF_VECTOR;
  const unsigned flags = GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR | kinds;
  dataset_ptr dataset(GDALDataset::Open(path.c_str(), flags));
  if (!dataset) {
    const char* what = kind == dataset_kind::raster   ? "raster"
                       : kind == dataset_kind::vector ? "vector data set"
                                                      : "raster or vector data set";
    std::string reason = last_message.empty() ? "no driver recognises it" : last_message;
    fail(path,
         "cannot be opened as a " + std::string(what) + " (" + reason + "); give a chart GDAL can read");
  }
  return dataset;
}

namespace {

OGRSpatialReference in_gis_order(const OGRSpatialReference* srs, const std::string& where) {
  if (srs == nullptr || srs->IsEmpty()) {
    fail(where,
         "has no spatial reference system; give the chart with its projection (for a shapefile, its .prj)");
  }
  OGRSpatialReference copy(*srs);
  copy.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return copy;
}

}  // namespace

OGRSpatialReference raster_srs(GDALDataset& dataset, const std::string& where) {
  return in_gis_order(dataset.GetSpatialRef(), where);
}

OGRSpatialReference layer_srs(OGRLayer& layer, const std::string& where) {
  return in_gis_order(layer.GetSpatialRef(), where);
}

}  // namespace icecomp::geodata
