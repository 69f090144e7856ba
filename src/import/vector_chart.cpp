#include <ogrsf_frmts.h>

#include <algorithm>
#include <cctype>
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

std::string upper_trimmed(const char* text) {
  std::string s = text == nullptr ? "" : text;
  const size_t begin = s.find_first_not_of(' ');
  const size_t end = s.find_last_not_of(' ');
  s = begin == std::string::npos ? "" : s.substr(begin, end - begin + 1);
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
  return *dataset.GetLayer(0);
}

}  // namespace

chart_samples sample_vector_chart(const std::string& path, GDALDataset& dataset,
                                  const import_settings& settings, const code_table& codes,
                                  geodata::sample_point_cache& cache, worker_pool& pool, console& con) {
  OGRLayer& layer = chart_layer(path, dataset, settings.layer);
  OGRFeatureDefn* defn = layer.GetLayerDefn();
  const int type_field = defn->GetFieldIndex("POLY_TYPE");
  const std::string value_name = settings.field.empty() ? "CT" : settings.field;
  const int value_field = defn->GetFieldIndex(value_name.c_str());
  if (settings.field.empty() && type_field < 0) {
    fail(path,
         "has no attribute POLY_TYPE; give a SIGRID-3 chart, or --field NAME for the attribute with the "
         "codes");
  }
  if (value_field < 0) {
    fail(path, "has no attribute " + printable(value_name) +
                   (settings.field.empty() ? "; give a SIGRID-3 chart, or --field NAME"
                                           : "; give --field with one of its attributes"));
  }

  chart_srs srs = vector_chart_srs(path, layer, settings.srs);
  const geodata::sample_points& points = cache.in(srs.srs, path, pool);

  // Values the table does not know, with how many polygons carry each.
  std::map<std::string, int> unknown;
  auto classify = [&](OGRFeature& feature) -> int32_t {
    if (type_field >= 0) {
      const std::string type = upper_trimmed(feature.GetFieldAsString(type_field));
      if (type == "W") return 0;                                           // open water
      if (type == "L" || type == "N" || type == "S") return kNotObserved;  // land, no data, ice shelf
      if (type != "I") {
        ++unknown["POLY_TYPE '" + printable(type) + "'"];
        return kNotObserved;
      }
    }
    const char* code = feature.IsFieldSetAndNotNull(value_field) ? feature.GetFieldAsString(value_field) : "";
    const std::optional<int> value = codes.value_of(code);
    if (!value) {
      ++unknown[value_name + " '" + printable(code) + "'"];
      return kNotObserved;
    }
    return *value;  // 0..110, or kNotObserved
  };
  const std::vector<int32_t> classes = geodata::sample_polygons(layer, points, classify, path, pool);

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
  out.known.assign(geodata::kSampleCount, std::numeric_limits<double>::quiet_NaN());
  out.unknown.assign(geodata::kSampleCount, 0);
  for (size_t s = 0; s < geodata::kSampleCount; ++s) {
    const int32_t v = classes[s];
    if (v < 0) continue;
    if (v <= 100)
      out.known[s] = v;
    else
      out.unknown[s] = 1;
  }
  return out;
}

}  // namespace icecomp::import
