#include <gdal_priv.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

#include "base/fatal_error.h"
#include "base/fixed_format.h"
#include "base/option_scan.h"
#include "base/warning.h"
#include "geodata/sampling.h"
#include "import/chart_samples.h"
#include "import/chart_srs.h"
#include "import/metadata_numbers.h"

namespace icecomp::import {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Scaled values within this share of the full scale of 0 or 100 % (or of
// the top a valid range declares) are taken as on it: a scale stored as
// float32 (0.004f) puts 250 at 100.0000047 %, a hair past 100.
constexpr double kRelativeTolerance = 1e-6;
constexpr double kPercentTolerance = 100 * kRelativeTolerance;

bool near(double value, double target) { return std::abs(value - target) <= kRelativeTolerance * target; }

// The codes 251..255 of the 25 km polar products' byte bands (pole hole,
// lake, coast, land, missing), which lie past 100 % on any scale that
// puts 0..100 % within 0..250: flags, whether or not the file lists them.
bool polar_product_flag(GDALDataType type, double raw) {
  return type == GDT_Byte && raw >= 251 && raw <= 255;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t begin = s.find_first_not_of(' '), end = s.find_last_not_of(' ');
  return begin == std::string::npos ? "" : s.substr(begin, end - begin + 1);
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
    if (top <= 1.0 + kRelativeTolerance) return 100;
    if (near(top, 250.0)) return 0.4;  // 0..250 steps of 0.4 %
    if (near(top, 100.0)) return 1;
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

// A byte band that neither the file (scale, offset, units, valid range)
// nor --scale scales, with values above 100 that are not flags: most likely
// 0..250 steps of 0.4 %, whose ice above 40 % would all be lost as
// percent past 100. Refused rather than guessed.
void refuse_unscaled_byte_steps(const std::string& path, const std::vector<double>& raw) {
  double top = -1;
  for (double v : raw)
    if (!std::isnan(v) && v > 100 && v <= 250) top = std::max(top, v);
  if (top < 0) return;
  fail(path, "has byte values above 100 (up to " + number_text(top) +
                 ") and no scale, units or valid range: give --scale 0.4 if they are 0..250 steps of 0.4 % "
                 "(the 25 km products' byte convention), or --scale 1 if they are percent");
}

// Values past 100 % that are not flags are left out, but never silently: one
// warning naming how many pixels (the end of the run with --strict).
void report_past_full(const std::string& path, GDALRasterBand& band, const geodata::sample_points& points,
                      const std::vector<double>& raw, const std::vector<size_t>& past, bool strict,
                      console& con) {
  if (past.empty()) return;
  const std::vector<int64_t> pixel_of = geodata::raster_pixels(band, points, path);
  std::vector<int64_t> pixels;
  double low = raw[past.front()], high = low;
  for (size_t s : past) {
    pixels.push_back(pixel_of[s]);
    low = std::min(low, raw[s]);
    high = std::max(high, raw[s]);
  }
  std::sort(pixels.begin(), pixels.end());
  const size_t count = size_t(std::unique(pixels.begin(), pixels.end()) - pixels.begin());
  const std::string text = std::to_string(count) + " pixel" + (count == 1 ? "" : "s") +
                           " with values past 100 % that are not flags (raw " + number_text(low) +
                           (high > low ? " to " + number_text(high) : "") + ")";
  if (strict) {
    fail(path, text + "; declare them as the band's nodata or flag_values, give --scale, or drop --strict");
  }
  warn(con, printable(path) + ": " + text + "; left without observation");
}

}  // namespace

chart_samples sample_raster_chart(const std::string& path, GDALDataset& opened,
                                  const import_settings& settings, geodata::sample_point_cache& cache,
                                  worker_pool& pool, console& con) {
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
    int has_scale = 0, has_offset = 0;
    scale = band.GetScale(&has_scale);
    if (!has_scale) scale = 1;
    offset = band.GetOffset(&has_offset);
    if (!has_offset) offset = 0;
    per_unit = percent_per_unit(band, scale, offset);
    if (per_unit == 0) {
      // No units: a chart whose scaled values all lie within 0..1, some
      // between whole numbers, holds fractions; anything else percent.
      bool within_one = true, fractional = false;
      for (double v : raw) {
        if (std::isnan(v)) continue;
        const double x = v * scale + offset;
        within_one = within_one && x <= 1.0 + kRelativeTolerance;
        fractional = fractional || x != std::floor(x);
      }
      per_unit = within_one && fractional ? 100 : 1;
      if (per_unit == 1 && !has_scale && !has_offset && band.GetRasterDataType() == GDT_Byte)
        refuse_unscaled_byte_steps(path, raw);
    }
  }

  chart_samples out;
  out.srs_source = std::move(srs.source);
  out.warnings = std::move(srs.warnings);
  out.known.assign(geodata::kSampleCount, kNaN);
  out.unknown.assign(geodata::kSampleCount, 0);
  const GDALDataType type = band.GetRasterDataType();
  std::vector<size_t> past_full;  // samples past 100 % that are not flags
  for (size_t s = 0; s < geodata::kSampleCount; ++s) {
    if (std::isnan(raw[s])) continue;
    const double percent = (raw[s] * scale + offset) * per_unit;
    // Past 100 % and below 0 are no observation, never 0 %.
    if (percent > 100 + kPercentTolerance) {
      if (!polar_product_flag(type, raw[s])) past_full.push_back(s);
      continue;
    }
    if (percent < -kPercentTolerance) continue;
    out.known[s] = std::clamp(percent, 0.0, 100.0);
  }
  report_past_full(path, band, points, raw, past_full, settings.strict, con);
  out.time_coordinate = time_coordinate(*dataset, band);
  return out;
}

chart_samples sample_chart(const std::string& path, const import_settings& settings, const code_table& codes,
                           geodata::sample_point_cache& points, worker_pool& pool, console& con) {
  geodata::dataset_ptr dataset =
      geodata::open_dataset(path, geodata::dataset_kind::any, references_of(settings));
  const bool raster = dataset->GetRasterCount() > 0 || dataset->GetMetadata("SUBDATASETS") != nullptr;
  if (raster) return sample_raster_chart(path, *dataset, settings, points, pool, con);
  return sample_vector_chart(path, *dataset, settings, codes, points, pool, con);
}

}  // namespace icecomp::import
