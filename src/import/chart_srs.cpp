#include "import/chart_srs.h"

#include <cpl_string.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <numbers>

#include "base/fatal_error.h"
#include "base/fixed_format.h"
#include "geodata/dataset.h"
#include "import/srs_statements.h"

namespace icecomp::import {

namespace {

struct transform_deleter {
  void operator()(OGRCoordinateTransformation* t) const { OGRCoordinateTransformation::DestroyCT(t); }
};
using transform_ptr = std::unique_ptr<OGRCoordinateTransformation, transform_deleter>;

OGRSpatialReference in_gis_order(OGRSpatialReference srs) {
  srs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

OGRSpatialReference wgs84_lon_lat() {
  OGRSpatialReference wgs84;
  wgs84.SetWellKnownGeogCS("WGS84");
  return in_gis_order(wgs84);
}

transform_ptr transform(const OGRSpatialReference& from, const OGRSpatialReference& to) {
  return transform_ptr(OGRCreateCoordinateTransformation(&from, &to));
}

// Whether the grid can be placed in `srs`: a system of the Earth that
// longitude/latitude transform into.
bool usable(const OGRSpatialReference& srs) {
  if (srs.IsEmpty() || srs.IsLocal()) return false;
  const OGRSpatialReference wgs84 = wgs84_lon_lat(), target = in_gis_order(srs);
  return transform(wgs84, target) != nullptr;
}

// Statements closer than this agree: conventions of the datum (a PROJ
// string's ellipsoid against an EPSG code's) move the grid by tens of
// metres, a wrong parameter by hundreds of kilometres, and a chart is
// placed to a few kilometres.
constexpr double kAgreeing_m = 1000;

constexpr double kUnreached = std::numeric_limits<double>::infinity();

double distance_m(double lon1, double lat1, double lon2, double lat2) {
  constexpr double kRadius = 6371008.8, kDeg = std::numbers::pi / 180;
  const double s = std::sin((lat2 - lat1) * kDeg / 2), t = std::sin((lon2 - lon1) * kDeg / 2);
  const double h = s * s + std::cos(lat1 * kDeg) * std::cos(lat2 * kDeg) * t * t;
  return 2 * kRadius * std::asin(std::sqrt(std::min(1.0, h)));
}

// How far apart the two systems put the grid: a point north of 45 N placed
// by `taken` and read back through `other`, the largest distance over a net
// of points (infinite where `other` cannot reach one that `taken` places).
double separation_m(const OGRSpatialReference& taken, const OGRSpatialReference& other) {
  const OGRSpatialReference wgs84 = wgs84_lon_lat(), a = in_gis_order(taken), b = in_gis_order(other);
  const transform_ptr forward = transform(wgs84, a), back = transform(b, wgs84);
  if (!forward || !back) return kUnreached;
  double worst = 0;
  for (double lat = 46; lat < 90; lat += 9) {
    for (double lon = -180; lon < 180; lon += 30) {
      double x = lon, y = lat;
      if (!forward->Transform(1, &x, &y) || !std::isfinite(x) || !std::isfinite(y)) continue;
      if (!back->Transform(1, &x, &y) || !std::isfinite(x) || !std::isfinite(y)) return kUnreached;
      worst = std::max(worst, distance_m(lon, lat, x, y));
    }
  }
  return worst;
}

std::string distance_text(double m) {
  if (!std::isfinite(m)) return "where it cannot reach";
  char text[48];
  if (m >= 1000)
    std::snprintf(text, sizeof text, "up to %.0f km away", m / 1000);
  else
    std::snprintf(text, sizeof text, "up to %.0f m away", m);
  return text;
}

std::string proj_text(const OGRSpatialReference& srs) {
  char* text = nullptr;
  std::string out;
  if (srs.exportToProj4(&text) == OGRERR_NONE && text != nullptr) out = text;
  CPLFree(text);
  return out;
}

std::string named(const srs_statement& s) {
  return s.text.empty() ? s.name : s.name + " (" + printable(s.text) + ")";
}

// GDAL reads a NetCDF variable's system from the WKT of its grid mapping
// when it can, else from its CF attributes; other formats from their own
// keys. Only a system read from a WKT (or keys) comes before the PROJ
// strings: one read from CF attributes is the CF statement, the last.
bool gdal_reads_cf(GDALDataset& dataset, GDALRasterBand& band) {
  if (band.GetMetadataItem("NETCDF_VARNAME") == nullptr) return false;
  const std::string mapping = grid_mapping_of(band);
  if (mapping.empty()) return false;
  for (const char* key : {"crs_wkt", "spatial_ref", "esri_pe_string"})
    if (dataset.GetMetadataItem((mapping + "#" + key).c_str()) != nullptr) return false;
  return dataset.GetMetadataItem((mapping + "#grid_mapping_name").c_str()) != nullptr;
}

chart_srs given_srs(const std::string& given) {
  std::string problem;
  const std::optional<OGRSpatialReference> srs = srs_of_option(given, problem);
  if (!srs) fail("--srs " + printable(given), problem);
  return {in_gis_order(*srs), "--srs", {}};
}

}  // namespace

std::optional<OGRSpatialReference> srs_of_option(const std::string& text, std::string& problem) {
  geodata::start_gdal();
  const epsg_as_named as_named;
  OGRSpatialReference srs;
  // A PROJ string is held to the rules of one from a file, so that no
  // parameter opens a file of PROJ's; everything else is read with files
  // and the network closed.
  if (text.find("+proj") != std::string::npos && text.find('[') == std::string::npos &&
      text.find('{') == std::string::npos) {
    std::optional<OGRSpatialReference> read = srs_of_proj_string(text, problem);
    if (!read) {
      problem = "Not a PROJ string that is read: " + problem + "; give EPSG:CODE, a PROJ string or WKT";
      return std::nullopt;
    }
    srs = *read;
  } else if (srs.SetFromUserInput(text.c_str(), OGRSpatialReference::SET_FROM_USER_INPUT_LIMITATIONS_get()) !=
                 OGRERR_NONE ||
             srs.IsEmpty()) {
    const std::string why = geodata::last_gdal_message();
    problem = "Not a spatial reference system" + (why.empty() ? "" : " (" + why + ")") +
              "; give EPSG:CODE, a PROJ string or WKT (a file or URL is not read: give its content)";
    return std::nullopt;
  }
  if (!usable(srs)) {
    problem = "A system that longitude/latitude cannot be transformed into; give one of the Earth";
    return std::nullopt;
  }
  return srs;
}

chart_srs raster_chart_srs(const std::string& path, GDALDataset& dataset, GDALRasterBand& band,
                           const std::string& given) {
  if (!given.empty()) return given_srs(given);
  const bool cf_by_gdal = gdal_reads_cf(dataset, band);
  const OGRSpatialReference* own = dataset.GetSpatialRef();
  const bool has_own = own != nullptr && !own->IsEmpty();

  // GDAL's system read from CF attributes stands for them, in their place
  // (their words kept for the messages).
  std::vector<srs_statement> statements = srs_statements(dataset, band, true);
  const srs_statement* own_statement = nullptr;
  if (has_own) {
    srs_statement s{cf_by_gdal ? "the CF grid mapping " + grid_mapping_of(band) : "the file's own system",
                    proj_text(*own), *own, "", cf_by_gdal};
    if (cf_by_gdal && !statements.empty() && statements.back().cf) {
      statements.back().srs = *own;
      statements.back().problem.clear();
    } else if (cf_by_gdal) {
      statements.push_back(std::move(s));
    } else {
      statements.insert(statements.begin(), std::move(s));
    }
    own_statement = cf_by_gdal ? &statements.back() : &statements.front();
  }

  chart_srs out;
  const srs_statement* taken = nullptr;
  for (const srs_statement& s : statements) {
    if (s.srs && usable(*s.srs)) {
      taken = &s;
      break;
    }
  }
  const std::string chart = printable(path) + ": ";
  if (taken == nullptr) {
    // A system of GDAL's that cannot be used ends the run where the grid is
    // placed, with PROJ's reason.
    if (has_own) return {in_gis_order(*own), "the file", {}};
    std::string found;
    for (const srs_statement& s : statements)
      found += (found.empty() ? " (" : "; ") + s.name + " cannot be read: " + s.problem;
    fail(path, "has no spatial reference system" + (found.empty() ? "" : found + ")") +
                   "; give the chart with its projection (for a shapefile, its .prj), or give --srs SRS");
  }
  out.srs = in_gis_order(*taken->srs);
  out.source = taken == own_statement ? "the file" : taken->name;
  for (const srs_statement& s : statements) {
    if (&s == taken) continue;
    if (!s.srs) {
      out.warnings.push_back(chart + named(s) + " cannot be read (" + s.problem + "); left aside, CRS from " +
                             out.source);
    } else if (!usable(*s.srs)) {
      out.warnings.push_back(
          chart + named(s) +
          " is not a system longitude/latitude can be transformed into; left aside, CRS from " + out.source);
    } else if (const double apart = separation_m(*taken->srs, *s.srs); apart > kAgreeing_m) {
      out.warnings.push_back(chart + named(s) + " places the chart " + distance_text(apart) + " from " +
                             named(*taken) + "; CRS from " + out.source);
    }
  }
  return out;
}

chart_srs vector_chart_srs(const std::string& path, OGRLayer& layer, const std::string& given) {
  if (!given.empty()) return given_srs(given);
  const OGRSpatialReference* own = layer.GetSpatialRef();
  if (own == nullptr || own->IsEmpty()) {
    fail(path,
         "has no spatial reference system; give the chart with its projection (for a shapefile, its .prj), "
         "or give --srs SRS");
  }
  return {in_gis_order(*own), "the file", {}};
}

}  // namespace icecomp::import
