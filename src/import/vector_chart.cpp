#include <ogrsf_frmts.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "base/fatal_error.h"
#include "base/fixed_format.h"
#include "base/warning.h"
#include "geodata/sampling.h"
#include "import/chart_samples.h"
#include "import/chart_srs.h"

namespace icecomp::import {

namespace {

std::string trimmed(const char* text) {
  const std::string s = text == nullptr ? "" : text;
  const size_t begin = s.find_first_not_of(' ');
  const size_t end = s.find_last_not_of(' ');
  return begin == std::string::npos ? "" : s.substr(begin, end - begin + 1);
}

std::string upper_trimmed(const char* text) {
  std::string s = trimmed(text);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

OGRLayer& chart_layer(const std::string& path, GDALDataset& dataset, const std::string& name) {
  if (!name.empty()) {
    OGRLayer* layer = dataset.GetLayerByName(name.c_str());
    if (layer == nullptr)
      fail(path, "has no layer '" + printable(name) + "'; give --layer with one of its layers");
    return *layer;
  }
  if (dataset.GetLayerCount() < 1) fail(path, "holds no layer; give a chart with a polygon layer");
  // An Arc/Info coverage (E00 or binary) lists its arcs first; its polygons,
  // with the attribute table, are the layer PAL.
  GDALDriver* driver = dataset.GetDriver();
  const std::string driver_name = driver == nullptr ? "" : driver->GetDescription();
  if (driver_name == "AVCE00" || driver_name == "AVCBin") {
    if (OGRLayer* polygons = dataset.GetLayerByName("PAL")) return *polygons;
  }
  return *dataset.GetLayer(0);
}

// What the legend of an older Canadian chart says, where it decides the
// value; none for an egg's polygon (or a legend not in the table), whose
// concentration is its E_CT.
std::optional<int32_t> legend_value(const std::string& legend) {
  static const std::map<std::string, int32_t, std::less<>> values = {
      {"LAND", kNotObserved},    {"STILL UNDEFINED", kNotObserved},
      {"NO DATA", kNotObserved}, {"ICE SHELF", kNotObserved},
      {"FAST ICE", 100},         {"ICE FREE", 0},
      {"OPEN WATER", 0},         {"BERGY WATER", 0},
  };
  const auto it = values.find(legend);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

// N_CT, the total concentration in tenths as a number: 10 is 100 %, more
// than 9 (9+) 95 %, under 1 none (as CT's under a tenth), else the nearest
// whole percent.
std::optional<int32_t> percent_of_tenths(const char* text) {
  const std::string s = text == nullptr ? "" : text;
  char* end = nullptr;
  const double t = std::strtod(s.c_str(), &end);
  while (end != nullptr && *end == ' ') ++end;
  if (s.empty() || end == s.c_str() || *end != '\0' || !(t >= 0 && t <= 10)) return std::nullopt;
  if (t == 10) return 100;
  if (t > 9) return 95;
  if (t < 1) return 0;
  return static_cast<int32_t>(std::lround(t * 10));
}

}  // namespace

chart_samples sample_vector_chart(const std::string& path, GDALDataset& dataset,
                                  const import_settings& settings, const code_table& codes,
                                  geodata::sample_point_cache& cache, worker_pool& pool, console& con) {
  OGRLayer& layer = chart_layer(path, dataset, settings.layer);
  OGRFeatureDefn* defn = layer.GetLayerDefn();
  const int type_field = defn->GetFieldIndex("POLY_TYPE");
  // The older Canadian charts: the egg's total concentration and a legend,
  // no POLY_TYPE and no CT.
  const int legend_field = defn->GetFieldIndex("A_LEGEND");
  const int egg_field = defn->GetFieldIndex("E_CT");
  const int tenths_field = defn->GetFieldIndex("N_CT");
  const bool canadian = settings.field.empty() && type_field < 0 && defn->GetFieldIndex("CT") < 0 &&
                        (legend_field >= 0 || egg_field >= 0 || tenths_field >= 0);
  // SIGRID-3 charts may carry the total concentration as ICEACT instead.
  std::string value_name = settings.field.empty() ? "CT" : settings.field;
  if (settings.field.empty() && type_field >= 0 && defn->GetFieldIndex("CT") < 0 &&
      defn->GetFieldIndex("ICEACT") >= 0) {
    value_name = "ICEACT";
  }
  const int value_field = canadian ? egg_field : defn->GetFieldIndex(value_name.c_str());
  if (!canadian && settings.field.empty() && type_field < 0) {
    fail(path,
         "has no attribute POLY_TYPE (nor the older Canadian A_LEGEND, E_CT); give a SIGRID-3 chart, or "
         "--field "
         "NAME for the attribute with the codes");
  }
  if (!canadian && value_field < 0) {
    fail(path, "has no attribute " + printable(value_name) +
                   (settings.field.empty() ? " (nor ICEACT); give a SIGRID-3 chart, or --field NAME"
                                           : "; give --field with one of its attributes"));
  }
  // The egg codes unless a table of one's own is given.
  static const code_table egg_codes = code_table::egg_total_concentration();
  const code_table& canadian_codes = settings.codes.empty() ? egg_codes : codes;

  chart_srs srs = vector_chart_srs(path, layer, settings.srs);
  const geodata::sample_points& points = cache.in(srs.srs, path, pool);

  // Values the table does not know, with how many polygons carry each.
  std::map<std::string, int> unknown;
  auto concentration = [&](OGRFeature& feature, int field, const std::string& name,
                           const code_table& table) -> int32_t {
    const char* code = feature.IsFieldSetAndNotNull(field) ? feature.GetFieldAsString(field) : "";
    const std::optional<int> value = table.value_of(code);
    if (!value) {
      ++unknown[name + " '" + printable(code) + "'"];
      return kNotObserved;
    }
    return *value;  // 0..110, or kNotObserved
  };
  auto classify_canadian = [&](OGRFeature& feature) -> int32_t {
    const char* legend = legend_field >= 0 ? feature.GetFieldAsString(legend_field) : "";
    if (const auto v = legend_value(upper_trimmed(legend))) return *v;
    // An egg: its concentration as written, else in tenths.
    const bool has_egg = egg_field >= 0 && !upper_trimmed(feature.GetFieldAsString(egg_field)).empty();
    if (has_egg) return concentration(feature, egg_field, "E_CT", canadian_codes);
    if (tenths_field >= 0 && feature.IsFieldSetAndNotNull(tenths_field)) {
      const char* tenths = feature.GetFieldAsString(tenths_field);
      if (const auto v = percent_of_tenths(tenths)) return *v;
      ++unknown["N_CT '" + printable(tenths) + "'"];
      return kNotObserved;
    }
    ++unknown["A_LEGEND '" + printable(trimmed(legend)) + "' without E_CT"];
    return kNotObserved;
  };
  auto classify = [&](OGRFeature& feature) -> int32_t {
    if (canadian) return classify_canadian(feature);
    if (type_field >= 0) {
      const std::string type = upper_trimmed(feature.GetFieldAsString(type_field));
      if (type == "W") return 0;                                           // open water
      if (type == "L" || type == "N" || type == "S") return kNotObserved;  // land, no data, ice shelf
      if (type != "I") {
        ++unknown["POLY_TYPE '" + printable(type) + "'"];
        return kNotObserved;
      }
    }
    return concentration(feature, value_field, value_name, codes);
  };
  // A polygon that observes nothing (land, no data, a code the table does
  // not know) still covers what lies under it: where polygons overlap the
  // first in the layer wins, land included, so it takes a class of its own
  // rather than leaving its samples to a later polygon.
  constexpr int32_t kUnobservedPolygon = 1000;
  const auto covering = [&classify](OGRFeature& feature) -> int32_t {
    const int32_t v = classify(feature);
    return v == kNotObserved ? kUnobservedPolygon : v;
  };
  const std::vector<int32_t> classes = geodata::sample_polygons(layer, points, covering, path, pool);

  if (!unknown.empty()) {
    std::string list;
    int polygons = 0;
    for (const auto& [what, count] : unknown) {
      list += (list.empty() ? "" : ", ") + what + " (" + std::to_string(count) + ")";
      polygons += count;
    }
    const std::string text = std::to_string(polygons) + " polygon" + (polygons == 1 ? "" : "s") +
                             " with values the code table does not know: " + list;
    if (settings.strict) fail(path, text + "; give --codes with a table that knows them, or drop --strict");
    warn(con, printable(path) + ": " + text + "; left without observation");
  }

  chart_samples out;
  out.srs_source = std::move(srs.source);
  out.layer_name = layer.GetName();
  out.known.assign(geodata::kSampleCount, std::numeric_limits<double>::quiet_NaN());
  out.unknown.assign(geodata::kSampleCount, 0);
  for (size_t s = 0; s < geodata::kSampleCount; ++s) {
    const int32_t v = classes[s];
    if (v < 0 || v == kUnobservedPolygon) continue;
    if (v <= 100)
      out.known[s] = v;
    else
      out.unknown[s] = 1;
  }
  return out;
}

}  // namespace icecomp::import
