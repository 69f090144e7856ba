// What a raster chart's file says of its spatial reference system besides
// the system GDAL reads from it: PROJ strings, EPSG codes and CF
// grid-mapping attributes, each read into a system on its own. Passive-
// microwave products carry all three beside a WKT that GDAL refuses, and
// some of them write the CF pole longitude wrong.
#pragma once

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <optional>
#include <string>
#include <vector>

namespace icecomp::import {

// One statement of the file, as read.
struct srs_statement {
  std::string name;  // what it is and where: "proj4text of crs", "global srid", "the CF grid mapping crs"
  std::string text;  // the file's own words, for messages
  std::optional<OGRSpatialReference> srs;  // empty when it cannot be read
  std::string problem;                     // then why not
  bool cf = false;                         // the CF grid mapping's
};

// The statements of `band`'s data set in their order of trust: the PROJ
// strings (proj4text, proj4, proj4_string), then the EPSG codes (srid,
// epsg_code), each on the band's grid-mapping variable, the data variable
// and the file's global attributes in that order; then the CF grid mapping
// (polar_stereographic, lambert_conformal_conic, latitude_longitude) when
// `read_cf`. An attribute given nowhere gives no statement, and neither
// does a grid mapping of another name.
std::vector<srs_statement> srs_statements(GDALDataset& dataset, GDALRasterBand& band, bool read_cf);

// The name of `band`'s grid-mapping variable, "" when it has none.
std::string grid_mapping_of(GDALRasterBand& band);

// A PROJ string from outside ("+proj=stere +lat_0=90 ..."): read with
// importFromProj4 when every parameter is a plain number or word, so that
// it cannot make PROJ open a file or a URL (+init, grids, paths); nullopt
// with `problem` said otherwise.
std::optional<OGRSpatialReference> srs_of_proj_string(const std::string& text, std::string& problem);

// An EPSG code from outside: "3411", "EPSG:3411" or an OGC URN
// ("urn:ogc:def:crs:EPSG::3411"), read with importFromEPSG; nullopt with
// `problem` said otherwise.
std::optional<OGRSpatialReference> srs_of_epsg_text(const std::string& text, std::string& problem);

// While it lives, EPSG codes on this thread mean the system they name, not
// the one that replaced it: GDAL's default reads the deprecated EPSG:3411
// (Hughes 1980) as EPSG:3413 (WGS 84), a datum the chart does not use.
class epsg_as_named {
 public:
  epsg_as_named();
  ~epsg_as_named();
  epsg_as_named(const epsg_as_named&) = delete;
  epsg_as_named& operator=(const epsg_as_named&) = delete;

 private:
  std::optional<std::string> before_;
};

}  // namespace icecomp::import
