// The spatial reference system a chart is placed in, and where it came
// from: `--srs`, the system GDAL reads from the file, or one of the file's
// other statements (srs_statements.h), cross-checked against each other
// (doc/formats.md, "Spatial reference systems").
#pragma once

#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include <optional>
#include <string>
#include <vector>

namespace icecomp::import {

struct chart_srs {
  OGRSpatialReference srs;            // axes in the GIS order (x east, y north)
  std::string source;                 // "the file", "--srs", "proj4text of crs", ...
  std::vector<std::string> warnings;  // each naming the chart, for warn()
};

// A raster chart's system. `given` (--srs) wins when not empty. Otherwise
// the system GDAL reads from the file's WKT (or its GeoTIFF keys), then the
// file's PROJ strings, EPSG codes and CF grid mapping: the first of them
// that longitude/latitude can be transformed into is taken. Every other
// one that places the grid elsewhere, or cannot be read, is named in a
// warning. A chart without any ends the run naming `path`.
chart_srs raster_chart_srs(const std::string& path, GDALDataset& dataset, GDALRasterBand& band,
                           const std::string& given);

// A vector chart's: `given` when not empty, else the layer's own.
chart_srs vector_chart_srs(const std::string& path, OGRLayer& layer, const std::string& given);

// The system of --srs: EPSG:CODE, a PROJ string, WKT or PROJJSON, an OGC
// URN. Nothing it names is read: no file and no URL (a .prj is given by its
// content). nullopt with `problem` said when it is none of those, or one
// that longitude/latitude cannot be transformed into.
std::optional<OGRSpatialReference> srs_of_option(const std::string& text, std::string& problem);

}  // namespace icecomp::import
