#include <gdal_priv.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

#include "base/fatal_error.h"
#include "base/fixed_format.h"
#include "geodata/sampling.h"
#include "import/chart_samples.h"
#include "import/chart_srs.h"

namespace icecomp::import {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t begin = s.find_first_not_of(' '), end = s.find_last_not_of(' ');
  return begin == std::string::npos ? "" : s.substr(begin, end - begin + 1);
}

// The numbers in a metadata value such as "251 252", "{251,252}" or "251b, 252b".
std::vector<double> numbers_in(const char* text) {
  std::vector<double> out;
  if (text == nullptr) return out;
  const char* p = text;
  while (*p != '\0') {
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end != p) {
      out.push_back(v);
      p = end;
    } else {
      ++p;
    }
  }
  return out;
}

const char* item(GDALRasterBand& band, const char* key) { return band.GetMetadataItem(key); }

// How many percent one unit of the scaled value is, from the band's units
// or valid range; 0 when the metadata do not say.
double percent_per_unit(GDALRasterBand& band, double scale, double offset) {
  std::string units = lower(band.GetUnitType());
  if (units.empty() && item(band, "units") != nullptr) units = lower(item(band, "units"));
  if (units.find('%') != std::string::npos || units.find("percent") != std::string::npos) return 1;
  if (units == "1" || units == "fraction" || units == "frac" || units == "0-1") return 100;
  std::vector<double> range = numbers_in(item(band, "valid_range"));
  if (const auto max = numbers_in(item(band, "valid_max")); !max.empty()) range = {0, max[0]};
  if (range.size() == 2) {
    const double top = range[1] * scale + offset;
    if (top <= 1.0) return 100;
    if (top == 250.0) return 0.4;  // 0..250 steps of 0.4 %
    if (top == 100.0) return 1;
  }
  return 0;
}

// A NetCDF file with several variables opens as a list of subdata sets;
// `variable` picks one (the only one when there is one).
geodata::dataset_ptr pick_variable(const std::string& path, GDALDataset& dataset, const std::string& variable,
                                   geodata::references refs) {
  char** subdatasets = dataset.GetMetadata("SUBDATASETS");
  std::vector<std::string> names;
  for (char** p = subdatasets; p != nullptr && *p != nullptr; ++p) {
    const std::string entry = *p;
    const size_t eq = entry.find('=');
    if (eq == std::string::npos || eq < 5 || entry.compare(eq - 5, 5, "_NAME") != 0) continue;
    names.push_back(entry.substr(eq + 1));
  }
  auto variable_of = [](const std::string& name) { return name.substr(name.rfind(':') + 1); };
  std::string chosen;
  for (const std::string& name : names) {
    if (variable.empty() ? names.size() == 1 : variable_of(name) == variable) chosen = name;
  }
  if (chosen.empty()) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + variable_of(name);
    fail(path, variable.empty() ? "holds several variables (" + list + "); give --variable NAME"
                                : "has no variable '" + printable(variable) + "' (it holds " + list + ")");
  }
  return geodata::open_subdataset(path, chosen, geodata::dataset_kind::raster, refs);
}

geodata::references references_of(const import_settings& settings) {
  return settings.allow_references ? geodata::references::allowed : geodata::references::refused;
}

std::optional<civil_date> time_coordinate(GDALDataset& dataset, GDALRasterBand& band) {
  const char* value = band.GetMetadataItem("NETCDF_DIM_time");
  const char* units = dataset.GetMetadataItem("time#units");
  if (value == nullptr || units == nullptr) return std::nullopt;
  const auto v = numbers_in(value);
  if (v.size() != 1) return std::nullopt;
  return date_of_time_value(v[0], units);
}

}  // namespace

chart_samples sample_raster_chart(const std::string& path, GDALDataset& opened,
                                  const import_settings& settings, geodata::sample_point_cache& cache,
                                  worker_pool& pool) {
  geodata::dataset_ptr picked;
  GDALDataset* dataset = &opened;
  const bool has_subdatasets = opened.GetMetadata("SUBDATASETS") != nullptr;
  if (has_subdatasets && (opened.GetRasterCount() == 0 || !settings.variable.empty())) {
    picked = pick_variable(path, opened, settings.variable, references_of(settings));
    dataset = picked.get();
  } else if (!settings.variable.empty()) {
    const char* name =
        opened.GetRasterCount() > 0 ? opened.GetRasterBand(1)->GetMetadataItem("NETCDF_VARNAME") : nullptr;
    if (name == nullptr || settings.variable != name) {
      fail(path, "has no variable '" + printable(settings.variable) + "'");
    }
  }
  if (settings.band > dataset->GetRasterCount()) {
    fail(path, "has " + std::to_string(dataset->GetRasterCount()) + " band(s), not band " +
                   std::to_string(settings.band) + "; give --band");
  }
  GDALRasterBand& band = *dataset->GetRasterBand(settings.band);
  chart_srs srs = raster_chart_srs(path, *dataset, band, settings.srs);
  const geodata::sample_points& points = cache.in(srs.srs, path, pool);
  std::vector<double> raw = geodata::sample_raster(band, points, path);

  // Flags are raw values: no observation, whatever the scale makes of them.
  const std::vector<double> flag_list = numbers_in(item(band, "flag_values"));
  const std::set<double> flags(flag_list.begin(), flag_list.end());
  for (double& v : raw)
    if (!std::isnan(v) && flags.count(v) != 0) v = kNaN;

  double scale = 1, offset = 0, per_unit = 1;
  if (settings.scale) {
    scale = *settings.scale;
  } else {
    int has = 0;
    scale = band.GetScale(&has);
    if (!has) scale = 1;
    offset = band.GetOffset(&has);
    if (!has) offset = 0;
    per_unit = percent_per_unit(band, scale, offset);
    if (per_unit == 0) {
      // No units: a chart whose scaled values all lie within 0..1, some
      // between whole numbers, holds fractions; anything else percent.
      bool within_one = true, fractional = false;
      for (double v : raw) {
        if (std::isnan(v)) continue;
        const double x = v * scale + offset;
        within_one = within_one && x <= 1.0;
        fractional = fractional || x != std::floor(x);
      }
      per_unit = within_one && fractional ? 100 : 1;
    }
  }

  chart_samples out;
  out.srs_source = std::move(srs.source);
  out.warnings = std::move(srs.warnings);
  out.known.assign(geodata::kSampleCount, kNaN);
  out.unknown.assign(geodata::kSampleCount, 0);
  for (size_t s = 0; s < geodata::kSampleCount; ++s) {
    if (std::isnan(raw[s])) continue;
    const double percent = (raw[s] * scale + offset) * per_unit;
    // Past 100 % (pole hole, lake, coast, land, missing in many products)
    // and below 0 are no observation, never 0 %.
    if (percent < 0 || percent > 100 + 1e-9) continue;
    out.known[s] = std::min(percent, 100.0);
  }
  out.time_coordinate = time_coordinate(*dataset, band);
  return out;
}

chart_samples sample_chart(const std::string& path, const import_settings& settings, const code_table& codes,
                           geodata::sample_point_cache& points, worker_pool& pool, console& con) {
  geodata::dataset_ptr dataset =
      geodata::open_dataset(path, geodata::dataset_kind::any, references_of(settings));
  const bool raster = dataset->GetRasterCount() > 0 || dataset->GetMetadata("SUBDATASETS") != nullptr;
  if (raster) return sample_raster_chart(path, *dataset, settings, points, pool);
  return sample_vector_chart(path, *dataset, settings, codes, points, pool, con);
}

}  // namespace icecomp::import
