#include "import/import_options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/fatal_error.h"
#include "base/fixed_format.h"

namespace icecomp::import {

namespace {

// A name given on the command line: not empty, no control character.
std::string checked_name(std::string_view value, const std::string& option) {
  if (value.empty()) fail(option, "Empty file name; give a file");
  for (unsigned char c : value) {
    if (c < 0x20 || c == 0x7f) {
      fail(option + " " + printable(value),
           "File name holds a control character (a line end would add lines to the control list); rename the "
           "file");
    }
  }
  return std::string(value);
}

int64_t integer(std::string_view value, const std::string& option, int64_t lo, int64_t hi) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
  if (ec != std::errc() || end != value.data() + value.size() || v < lo || v > hi) {
    fail(option + " " + printable(value),
         "Expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi));
  }
  return v;
}

double real(std::string_view value, const std::string& option) {
  const std::string text(value);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v)) {
    fail(option + " " + printable(value), "Expected a number");
  }
  return v;
}

grid_window window(std::string_view value, const std::string& option) {
  int64_t f[4];
  size_t k = 0;
  for (int n = 0; n < 4; ++n) {
    const size_t comma = value.find(',', k);
    const bool last = n == 3;
    if (last != (comma == std::string_view::npos)) {
      fail(option + " " + printable(value), "Expected col0,row0,ncol,nrow");
    }
    f[n] = integer(value.substr(k, last ? std::string_view::npos : comma - k), option, -1000000, 1000000);
    k = comma + 1;
  }
  const grid_window w{int32_t(f[0]), int32_t(f[1]), int32_t(f[2]), int32_t(f[3])};
  // The window must lie on the grid: columns may wrap past 1440, rows may not.
  if (w.col0 < 0 || w.col0 > 1439 || w.ncol < 1 || w.ncol > 1440 || w.row0 < 0 || w.nrow < 1 ||
      int64_t{w.row0} + w.nrow > 180) {
    fail(option + " " + printable(value),
         "Window off the grid: col0 0..1439, ncol 1..1440, row0 >= 0, nrow >= 1 and row0 + nrow <= 180");
  }
  return w;
}

}  // namespace

std::string usage_text() {
  return "usage: icecomp-import --out FILE.grd --code N [--control FILE] [options] CHART...\n"
         "Turns ice charts (any OGR polygon layer with SIGRID-3 attributes) and concentration\n"
         "rasters (any GDAL raster) into one regional grid file for icecomp.\n"
         "  --out FILE        the regional grid file to write\n"
         "  --code N          source code of its observations (0..127)\n"
         "  --control FILE    control list whose entry for FILE is added or replaced\n"
         "  --append          add the charts to the existing FILE, keeping its window\n"
         "  --window C,R,NC,NR  the window (col0,row0,ncol,nrow) instead of the smallest one\n"
         "  --date YYYY-MM-DD the date of every chart (else from the file name or time coordinate)\n"
         "  --field NAME      attribute holding the concentration codes (default CT, under POLY_TYPE)\n"
         "  --codes FILE      table of 'code percent' lines instead of the SIGRID-3 CT codes\n"
         "  --strict          a code the table does not know ends the run\n"
         "  --layer NAME      the vector layer (default the first)\n"
         "  --band N          the raster band (default 1)\n"
         "  --variable NAME   the NetCDF variable of a raster\n"
         "  --scale S         percent = raw value x S, instead of the file's scale and units\n"
         "  --min-cover F     share of a cell a chart must observe (default 0.5)\n"
         "  --allow-references  read the files and URLs a chart names (VRT), and the network\n"
         "  --help            this text\n";
}

parsed_command parse_import_options(const std::vector<std::string_view>& args) {
  parsed_command parsed;
  import_settings& s = parsed.settings;
  bool have_code = false;
  bool options_done = false;
  for (size_t k = 0; k < args.size(); ++k) {
    std::string_view arg = args[k];
    if (options_done || arg.size() < 2 || arg.substr(0, 2) != "--") {
      s.charts.push_back(checked_name(arg, "chart"));
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    std::string name(arg);
    std::optional<std::string_view> inline_value;
    if (const size_t eq = arg.find('='); eq != std::string_view::npos) {
      name = std::string(arg.substr(0, eq));
      inline_value = arg.substr(eq + 1);
    }
    auto flag = [&](bool& target) {
      if (inline_value) fail(name, "Takes no value");
      target = true;
    };
    auto value = [&]() -> std::string_view {
      if (inline_value) return *inline_value;
      if (k + 1 >= args.size()) fail(name, "Missing value");
      return args[++k];
    };
    if (name == "--help" || name == "-h") {
      parsed.help = true;
      return parsed;
    } else if (name == "--out") {
      s.out = checked_name(value(), name);
    } else if (name == "--code") {
      s.code = static_cast<int8_t>(integer(value(), name, 0, 127));
      have_code = true;
    } else if (name == "--control") {
      s.control = checked_name(value(), name);
    } else if (name == "--append") {
      flag(s.append);
    } else if (name == "--strict") {
      flag(s.strict);
    } else if (name == "--allow-references") {
      flag(s.allow_references);
    } else if (name == "--window") {
      s.window = window(value(), name);
    } else if (name == "--date") {
      const std::string_view v = value();
      s.date = parse_iso_date(v);
      if (!s.date) fail(name + " " + printable(v), "Expected a date YYYY-MM-DD (years 1000..9999)");
    } else if (name == "--field") {
      s.field = std::string(value());
      if (s.field.empty()) fail(name, "Empty field name");
    } else if (name == "--codes") {
      s.codes = checked_name(value(), name);
    } else if (name == "--layer") {
      s.layer = std::string(value());
    } else if (name == "--band") {
      s.band = static_cast<int>(integer(value(), name, 1, 1000000));
    } else if (name == "--variable") {
      s.variable = std::string(value());
      if (s.variable.empty()) fail(name, "Empty variable name");
    } else if (name == "--scale") {
      const std::string_view v = value();
      s.scale = real(v, name);
      if (!(*s.scale > 0)) fail(name + " " + printable(v), "The scale must be above 0");
    } else if (name == "--min-cover") {
      const std::string_view v = value();
      s.min_cover = real(v, name);
      if (!(s.min_cover >= 0 && s.min_cover <= 1))
        fail(name + " " + printable(v), "Expected a share from 0 to 1");
    } else {
      fail(printable(name), "Unknown option; see icecomp-import --help");
    }
  }
  if (s.out.empty()) fail("--out", "No regional grid file given; see icecomp-import --help");
  if (!have_code) fail("--code", "No source code given; see icecomp-import --help");
  if (s.charts.empty()) fail("icecomp-import", "No chart given; see icecomp-import --help");
  return parsed;
}

}  // namespace icecomp::import
