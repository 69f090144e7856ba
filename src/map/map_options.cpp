#include "map/map_options.h"

#include <charconv>

#include "base/fatal_error.h"

namespace icecomp::map {
namespace {

constexpr std::string_view kSeeHelp = "; see icecomp-map --help";

std::optional<int> integer_of(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

year_month month_of(std::string_view option, std::string_view text) {
  const auto where = "option " + std::string(option) + " '" + std::string(text) + "'";
  if (text.size() != 7 || text[4] != '-') fail(where, "Give the month as YYYY-MM, e.g. 1971-03");
  const std::optional<int> year = integer_of(text.substr(0, 4));
  const std::optional<int> month = integer_of(text.substr(5, 2));
  if (!year || !month || *year < 0) fail(where, "Give the month as YYYY-MM, e.g. 1971-03");
  if (*month < 1 || *month > 12) fail(where, "The month must lie within 01..12");
  return year_month{*year, *month};
}

}  // namespace

map_options parse_map_options(const std::vector<std::string_view>& args) {
  map_options options;
  std::vector<std::string_view> inputs;
  for (size_t k = 0; k < args.size(); ++k) {
    std::string_view arg = args[k];
    if (arg == "-h" || arg == "--help") {
      options.help = true;
      return options;
    }
    if (arg.size() < 2 || arg[0] != '-') {
      inputs.push_back(arg);
      continue;
    }
    // The option's name and its value, given as --name=value or as the next argument.
    std::string_view name = arg;
    std::optional<std::string_view> inline_value;
    if (const size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    const bool known = name == "--month" || name == "--kind" || name == "-o" || name == "--output" ||
                       name == "--width" || name == "--crs" || name == "--nodata" || name == "--series" ||
                       name == "--coast" || name == "--regions" || name == "--regions-field" ||
                       name == "--regions-names";
    if (!known) fail("option '" + std::string(name) + "'", "Unknown option" + std::string(kSeeHelp));
    std::string_view value;
    if (inline_value) {
      value = *inline_value;
    } else if (k + 1 < args.size()) {
      value = args[++k];
    } else {
      fail("option " + std::string(name), "The option needs a value" + std::string(kSeeHelp));
    }
    const std::string where = "option " + std::string(name) + " '" + std::string(value) + "'";

    if (name == "--month") {
      options.month = month_of(name, value);
    } else if (name == "--kind") {
      options.kind = kind_of_name(value);
      if (!options.kind) fail(where, "Unknown kind: give one of mea, num, max, min, src");
    } else if (name == "-o" || name == "--output") {
      if (value.empty()) fail(where, "Give the name of the PNG file to write");
      options.output = value;
    } else if (name == "--width") {
      const std::optional<int> width = integer_of(value);
      if (!width || *width < kMinWidth || *width > kMaxWidth)
        fail(where, "Give the picture's width in pixels, " + std::to_string(kMinWidth) + ".." +
                        std::to_string(kMaxWidth));
      options.width = *width;
    } else if (name == "--crs") {
      if (value.empty()) fail(where, "Give a CRS PROJ knows, e.g. EPSG:3413");
      options.crs = value;
    } else if (name == "--nodata") {
      const std::optional<int> nodata = integer_of(value);
      if (!nodata || *nodata < -32768 || *nodata > 32767)
        fail(where, "Give the missing-value code of the run (its -9 option), -32768..32767");
      options.nodata = *nodata;
    } else if (name == "--coast" || name == "--regions") {
      if (value.empty()) fail(where, "Give a line or polygon file GDAL reads");
      (name == "--coast" ? options.coast : options.regions) = value;
    } else if (name == "--regions-names") {
      if (value.empty()) fail(where, "Give the file of code,name lines that names the mask's codes");
      options.regions_names = value;
    } else if (name == "--regions-field") {
      if (value.empty()) fail(where, "Give the name of the field that names the regions");
      options.regions_field = value;
    } else if (name == "--series") {
      if (value.empty()) fail(where, "Give the series CSV file");
      options.series = true;
      inputs.push_back(value);
    }
  }
  if (inputs.empty())
    fail("command line", "No input: give a composite's PREFIX, a NetCDF FILE.nc or --series FILE.csv" +
                             std::string(kSeeHelp));
  if (inputs.size() > 1)
    fail("command line", "More than one input ('" + std::string(inputs[0]) + "', '" + std::string(inputs[1]) +
                             "'): give one" + std::string(kSeeHelp));
  options.input = inputs.front();
  if (options.series && (options.month || options.kind))
    fail("option --series", "A series plot takes no --month or --kind" + std::string(kSeeHelp));
  if (options.series && (!options.coast.empty() || !options.regions.empty()))
    fail("option --series", "A series plot takes no --coast or --regions" + std::string(kSeeHelp));
  return options;
}

std::string map_usage() {
  return std::string(
             "Usage: icecomp-map [options] PREFIX | FILE.nc\n"
             "       icecomp-map --series FILE.csv [-o FILE.png] [--width PIXELS]\n"
             "\n"
             "Draws one month of a composite as a PNG map north of 45 N, or plots the\n"
             "extent and area series of a run.\n"
             "\n"
             "Inputs:\n"
             "  PREFIX            the byte-grid files PREFIX_mea.dat ... PREFIX_src.dat of a run\n"
             "                    (a file name PREFIX_<kind>.dat is taken too)\n"
             "  FILE.nc           the NetCDF file of a run\n"
             "  --series FILE.csv the series CSV of a run: plots extent and area\n"
             "\n"
             "Options:\n"
             "  --month YYYY-MM   the month to draw (default: the file's first month)\n"
             "  --kind K          mea (mean concentration, default), num (observation count),\n"
             "                    max, min (concentration), src (data source)\n"
             "  -o FILE           the PNG to write (default PREFIX_<kind>_YYYY-MM.png for a map,\n"
             "                    FILE.png beside FILE.csv for a series plot)\n"
             "  --width PIXELS    width of the picture, 200..6000 (default 1000)\n"
             "  --crs CRS         map projection, any CRS PROJ knows (default EPSG:3413)\n"
             "  --nodata N        the missing-value code of the run (its -9 option, default ") +
         std::to_string(kDefaultNodata) +
         "):\n"
         "                    its low 8 bits mark empty cells in byte-grid files\n"
         "  --coast FILE      coastlines from a line or polygon layer GDAL reads, any\n"
         "                    system; land polygons are filled in a sand colour\n"
         "  --regions FILE    region polygons GDAL reads, or a raster mask with flags:\n"
         "                    outlines with their names\n"
         "  --regions-field F the field of the names (default: the first text field)\n"
         "  --regions-names F code,name lines naming a raster mask's codes (default: its flags)\n"
         "  -h, --help        this text\n"
         "\n"
         "Exit status: 0 when the picture was written, 2 on any error.\n";
}

}  // namespace icecomp::map
