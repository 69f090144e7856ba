/*
 * Collects what a raster's metadata say about its coordinate system, as PROJ strings, EPSG codes
 * and a CF grid mapping. srs_statements looks up the known attribute names in the places GDAL may
 * put them and hands the text to a reader, which returns a system or fills in a problem. An
 * unreadable statement is therefore still reported, with its reason and no system. The results
 * come back in a fixed order and none is preferred over another here. PROJ strings are checked
 * word by word before PROJ sees them.
 */
#include "import/srs_statements.h"

#include <cpl_conv.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <sstream>

#include "base/fixed_format.h"
#include "geodata/dataset.h"
#include "import/metadata_numbers.h"

namespace icecomp::import {

namespace {

constexpr const char* kProjKeys[] = {"proj4text", "proj4", "proj4_string"};
constexpr const char* kEpsgKeys[] = {"srid", "epsg_code"};

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string trimmed(const std::string& s) {
  const size_t begin = s.find_first_not_of(" \t\r\n"), end = s.find_last_not_of(" \t\r\n");
  return begin == std::string::npos ? "" : s.substr(begin, end - begin + 1);
}

// Where an attribute may be: GDAL's NetCDF driver names a variable's
// attribute VAR#NAME and a global one NC_GLOBAL#NAME in the data set's
// metadata; other drivers give them by name on the band or the data set.
struct place {
  std::string prefix;       // of the data set's metadata key; unused when on_band
  bool on_band = false;     // the band's own metadata
  std::string name_before;  // "global " or ""
  std::string name_after;   // " of crs" or ""
};

// The order here becomes the order of the statements: for NetCDF the grid mapping variable, then
// the data variable, then the global attributes. Having no NETCDF_VARNAME is taken to mean another
// driver, where the band is asked before the file.
std::vector<place> places_of(GDALRasterBand& band) {
  const char* variable = band.GetMetadataItem("NETCDF_VARNAME");
  if (variable == nullptr) return {{"", true, "", ""}, {"", false, "", " of the file"}};
  std::vector<place> out;
  const std::string mapping = grid_mapping_of(band);
  if (!mapping.empty()) out.push_back({mapping + "#", false, "", " of " + mapping});
  out.push_back({std::string(variable) + "#", false, "", " of " + std::string(variable)});
  out.push_back({"NC_GLOBAL#", false, "global ", ""});
  return out;
}

const char* item_at(GDALDataset& dataset, GDALRasterBand& band, const place& p, const std::string& key) {
  return p.on_band ? band.GetMetadataItem(key.c_str()) : dataset.GetMetadataItem((p.prefix + key).c_str());
}

// The CF grid mapping's attributes by name.
class cf_attributes {
 public:
  cf_attributes(GDALDataset& dataset, std::string mapping)
      : dataset_(dataset), mapping_(std::move(mapping)) {}
  const char* text(const char* name) const {
    return dataset_.GetMetadataItem((mapping_ + "#" + name).c_str());
  }
  std::optional<double> number(const char* name) const {
    const std::vector<double> v = numbers_in(text(name));
    // An attribute with two values, such as a pair of standard parallels, counts as absent here;
    // numbers() is for those.
    if (v.size() != 1 || !std::isfinite(v[0])) return std::nullopt;
    return v[0];
  }
  std::vector<double> numbers(const char* name) const { return numbers_in(text(name)); }

 private:
  GDALDataset& dataset_;
  std::string mapping_;
};

// The ellipsoid of a CF grid mapping; WGS 84 when it names none.
void set_cf_ellipsoid(OGRSpatialReference& srs, const cf_attributes& cf) {
  const std::optional<double> a = cf.number("semi_major_axis");
  const std::optional<double> invf = cf.number("inverse_flattening");
  const std::optional<double> b = cf.number("semi_minor_axis");
  const std::optional<double> radius = cf.number("earth_radius");
  if (a && invf) {
    srs.SetGeogCS("unknown", "unknown", "unnamed", *a, *invf);
  } else if (a && b) {
    // The inverse flattening is a / (a - b): 6378273 and 6356889.449 give about 298.2794. Equal
    // axes would divide by zero, and OGR takes 0 to mean a sphere.
    srs.SetGeogCS("unknown", "unknown", "unnamed", *a, *a == *b ? 0.0 : *a / (*a - *b));
  } else if (radius || a) {
    srs.SetGeogCS("unknown", "unknown", "unnamed", radius ? *radius : *a, 0.0);
  } else {
    srs.SetWellKnownGeogCS("WGS84");
  }
}

// The units of the projected x coordinate, when a variable says so.
bool x_in_kilometres(GDALDataset& dataset) {
  char** items = dataset.GetMetadata();
  for (char** p = items; p != nullptr && *p != nullptr; ++p) {
    const std::string entry = *p;
    const size_t hash = entry.find('#');
    // Entries read like "x#standard_name=projection_x_coordinate"; the part before the hash is the
    // variable whose units are then looked up. The first such variable decides.
    if (hash == std::string::npos || entry.substr(hash) != "#standard_name=projection_x_coordinate") continue;
    const char* units = dataset.GetMetadataItem((entry.substr(0, hash) + "#units").c_str());
    const std::string u = lower(trimmed(units == nullptr ? "" : units));
    return u == "km" || u == "kilometer" || u == "kilometers" || u == "kilometre" || u == "kilometres";
  }
  return false;
}

// The CF grid mapping `mapping` as a system; nullopt with no statement at
// all when it names a mapping not read here.
std::optional<srs_statement> cf_statement(GDALDataset& dataset, const std::string& mapping) {
  const cf_attributes cf(dataset, mapping);
  const char* name_text = cf.text("grid_mapping_name");
  if (name_text == nullptr) return std::nullopt;
  const std::string name = lower(trimmed(name_text));
  srs_statement s{"the CF grid mapping " + mapping, "grid_mapping_name " + name, std::nullopt, "", true};
  const double fe = cf.number("false_easting").value_or(0), fn = cf.number("false_northing").value_or(0);
  OGRSpatialReference srs;
  // Returns the statement with its problem set and no system, so the caller can still report the
  // mapping. A nullopt, in contrast, drops it without a word.
  const auto missing = [&](const char* what) {
    s.problem = "it has no " + std::string(what);
    return s;
  };
  if (name == "polar_stereographic") {
    const std::optional<double> lon0 = cf.number("straight_vertical_longitude_from_pole");
    const std::optional<double> lat0 = cf.number("latitude_of_projection_origin");
    if (!lon0) return missing("straight_vertical_longitude_from_pole");
    // The projection must be centred on a pole; the small tolerance allows for a latitude that is
    // not stored as exactly 90.
    if (!lat0 || std::fabs(std::fabs(*lat0) - 90) > 1e-9)
      return missing("latitude_of_projection_origin of 90 or -90");
    char lon_text[32];
    std::snprintf(lon_text, sizeof lon_text, "%.10g", *lon0);
    s.text += ", straight_vertical_longitude_from_pole " + std::string(lon_text);
    // SetPS has two forms: the latitude of true scale with a scale factor of 1, or the pole itself
    // (90 or -90) with the scale factor that holds there. The standard parallel wins when both are
    // given, and a missing scale factor counts as 1.
    if (const std::optional<double> parallel = cf.number("standard_parallel")) {
      srs.SetPS(*parallel, *lon0, 1.0, fe, fn);
    } else {
      srs.SetPS(*lat0, *lon0, cf.number("scale_factor_at_projection_origin").value_or(1.0), fe, fn);
    }
  } else if (name == "lambert_conformal_conic") {
    const std::vector<double> parallels = cf.numbers("standard_parallel");
    const std::optional<double> lon0 = cf.number("longitude_of_central_meridian");
    const std::optional<double> lat0 = cf.number("latitude_of_projection_origin");
    if (parallels.empty() || parallels.size() > 2) return missing("standard_parallel of one or two values");
    if (!lon0) return missing("longitude_of_central_meridian");
    if (!lat0) return missing("latitude_of_projection_origin");
    // With a single parallel, front and back are the same element, which makes the cone touch the
    // ellipsoid along that one latitude.
    srs.SetLCC(parallels.front(), parallels.back(), *lat0, *lon0, fe, fn);
  } else if (name != "latitude_longitude") {
    return std::nullopt;
  }
  // Sets the geographic base under the projection made above. For latitude_longitude nothing was
  // set before, so this alone makes the system.
  set_cf_ellipsoid(srs, cf);
  // SetLinearUnits changes the unit but not the numbers of the false easting and northing, which
  // are thus read as kilometres too. A geographic system has no linear axes to change.
  if (name != "latitude_longitude" && x_in_kilometres(dataset)) srs.SetLinearUnits("kilometre", 1000.0);
  if (srs.IsEmpty()) {
    s.problem = "its attributes make no system";
    return s;
  }
  s.srs = srs;
  return s;
}

}  // namespace

// Gives the name of the grid mapping variable, or an empty string when the attribute is absent or
// blank; callers test for that before building keys from it.
std::string grid_mapping_of(GDALRasterBand& band) {
  const char* text = band.GetMetadataItem("grid_mapping");
  if (text == nullptr) return "";
  // The extended form "crs: x y" names the variable first.
  std::string first;
  std::istringstream(text) >> first;
  if (!first.empty() && first.back() == ':') first.pop_back();
  return first;
}

// Accepts a string only when each of its words has the form +name or +name=value and one of them
// is +proj. On failure `problem` holds the reason and the result is empty.
std::optional<OGRSpatialReference> srs_of_proj_string(const std::string& text, std::string& problem) {
  std::istringstream words(text);
  bool has_proj = false;
  for (std::string word; words >> word;) {
    const size_t eq = word.find('=');
    // For "+lat_0=90" the '=' is at 6, so the key is the five characters "lat_0" and the value
    // "90". A flag such as +no_defs has an empty value, which passes the test below.
    const std::string key = word.substr(1, eq == std::string::npos ? std::string::npos : eq - 1);
    const std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
    const bool plain_key = word[0] == '+' && !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
                             return std::islower(static_cast<unsigned char>(c)) ||
                                    std::isdigit(static_cast<unsigned char>(c)) || c == '_';
                           });
    const bool plain_value = std::all_of(value.begin(), value.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || std::strchr("._,+-", c) != nullptr;
    });
    // These name files of PROJ's (init files, shift grids), which a chart
    // has no business opening.
    if (key == "init" || (key.size() >= 5 && key.compare(key.size() - 5, 5, "grids") == 0)) {
      // Tested ahead of the plain form, so that +init=epsg:3413 is refused for naming a file and
      // not for the colon in its value.
      problem = "+" + key + " names a file, which is not read";
      return std::nullopt;
    }
    if (!plain_key || !plain_value) {
      problem = "'" + printable(word) + "' is not a plain +name=value parameter";
      return std::nullopt;
    }
    has_proj = has_proj || key == "proj";
  }
  if (!has_proj) {
    problem = "it has no +proj";
    return std::nullopt;
  }
  geodata::start_gdal();
  OGRSpatialReference srs;
  if (srs.importFromProj4(text.c_str()) != OGRERR_NONE || srs.IsEmpty()) {
    problem = "PROJ cannot read it (" + geodata::last_gdal_message() + ")";
    return std::nullopt;
  }
  return srs;
}

std::optional<OGRSpatialReference> srs_of_epsg_text(const std::string& text, std::string& problem) {
  static const std::regex code_form(
      R"(^(?:(?:urn:ogc:def:crs:epsg:[0-9.]*:)|(?:epsg:)|(?:https?://www\.opengis\.net/def/crs/epsg/[0-9.]+/))?([0-9]{1,9})$)");
  // The match holds iterators into the string it was made from, so the lowered text needs a name
  // that outlives it. Lowering also lets the pattern list lower case alone.
  std::smatch match;
  const std::string l = lower(trimmed(text));
  if (!std::regex_match(l, match, code_form)) {
    problem = "it is not an EPSG code (EPSG:CODE or urn:ogc:def:crs:EPSG::CODE)";
    return std::nullopt;
  }
  geodata::start_gdal();
  // Must live until the import below is done: while it exists, GDAL does not swap a deprecated
  // code for its successor.
  const epsg_as_named as_named;
  OGRSpatialReference srs;
  // The pattern allows at most nine digits, so the number fits an int and atoi cannot overflow.
  if (srs.importFromEPSG(std::atoi(match[1].str().c_str())) != OGRERR_NONE || srs.IsEmpty()) {
    problem = "EPSG:" + match[1].str() + " is not a system PROJ knows";
    return std::nullopt;
  }
  return srs;
}

epsg_as_named::epsg_as_named() {
  // The old value is copied before it is overwritten, since GDAL's pointer need not survive the
  // change. The option is set for this thread alone, so the object must be destroyed on the thread
  // that made it.
  if (const char* v = CPLGetThreadLocalConfigOption("OSR_USE_NON_DEPRECATED", nullptr)) before_ = v;
  CPLSetThreadLocalConfigOption("OSR_USE_NON_DEPRECATED", "NO");
}

epsg_as_named::~epsg_as_named() {
  // Passing null removes the setting, which restores a thread that had none.
  CPLSetThreadLocalConfigOption("OSR_USE_NON_DEPRECATED", before_ ? before_->c_str() : nullptr);
}

std::vector<srs_statement> srs_statements(GDALDataset& dataset, GDALRasterBand& band, bool read_cf) {
  std::vector<srs_statement> out;
  const std::vector<place> places = places_of(band);
  // Goes key by key and, within a key, place by place. The same attribute found in two places
  // gives two statements, and their names tell them apart.
  const auto gather = [&](const auto& keys, auto read) {
    for (const char* key : keys) {
      for (const place& p : places) {
        const char* value = item_at(dataset, band, p, key);
        if (value == nullptr) continue;
        srs_statement s{p.name_before + key + p.name_after, trimmed(value), std::nullopt, ""};
        s.srs = read(s.text, s.problem);
        out.push_back(std::move(s));
      }
    }
  };
  gather(kProjKeys, srs_of_proj_string);
  gather(kEpsgKeys, srs_of_epsg_text);
  if (read_cf) {
    const std::string mapping = grid_mapping_of(band);
    if (!mapping.empty()) {
      // Nothing is added for a mapping of a kind not read here, but one that lacks a needed
      // attribute is added with its problem.
      if (std::optional<srs_statement> cf = cf_statement(dataset, mapping)) out.push_back(std::move(*cf));
    }
  }
  return out;
}

}  // namespace icecomp::import
