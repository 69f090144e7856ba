/*
 * Runs the program from arguments to finished picture: run_map_program parses the options and goes
 * on to the usage, the series plot or the map. Both drawing paths read and check their inputs
 * first, then draw on a canvas and write the PNG last, so that bad input leaves no half-made
 * picture. For a map the order is projection, layout, month, overlay layers, drawing. The output
 * name, when not given, is built from the input's name.
 */
#include "map/map_program.h"

#include <filesystem>
#include <string>

#include "base/fatal_error.h"
#include "base/missing_code.h"
#include "map/byte_grid_reader.h"
#include "map/canvas.h"
#include "map/draw_map.h"
#include "map/draw_series.h"
#include "map/map_layout.h"
#include "map/map_options.h"
#include "map/netcdf_reader.h"
#include "map/overlay_layers.h"
#include "map/projection.h"
#include "map/series_csv.h"
#include "threads/worker_pool.h"

namespace icecomp::map {
namespace {

// Tells the kinds of input apart by name alone; the comparison is case-sensitive, so "RUN.NC" is
// not taken as NetCDF.
bool ends_with(const std::string& text, std::string_view tail) {
  return std::string_view(text).ends_with(tail);
}

// Ends the run when `path` is not there, saying what to give instead.
void require_file(const std::string& path, const std::string& what, const std::string& instead) {
  // With an error code the filesystem calls do not throw on a failed lookup, so such a failure
  // also ends in fail, with advice.
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) fail(what, "File '" + path + "' does not exist: " + instead);
  // A directory passes the test for existence, so it needs a test of its own.
  if (std::filesystem::is_directory(path, ec)) fail(what, "Cannot open file '" + path + "': Is a directory");
}

// A byte-grid file named whole (PREFIX_mea.dat) stands for its prefix and,
// unless --kind says otherwise, its kind.
void split_byte_grid_name(map_options& options) {
  // "run_mea.dat" becomes the prefix "run" with the kind mean; with --kind max the prefix is the
  // same but the maximum is drawn. A name that is nothing but the suffix stays as it is, since its
  // prefix would be empty.
  for (map_kind kind :
       {map_kind::mean, map_kind::count, map_kind::maximum, map_kind::minimum, map_kind::source}) {
    const std::string tail(byte_grid_suffix(kind));
    if (ends_with(options.input, tail) && options.input.size() > tail.size()) {
      options.input.resize(options.input.size() - tail.size());
      if (!options.kind) options.kind = kind;
      return;
    }
  }
}

// Plots the whole series file. Without -o, "run.csv" gives "run.png", and a name with another
// ending keeps it: "run.txt" gives "run.txt.png".
void plot_series(const map_options& options, std::FILE* out) {
  require_file(options.input, "series file", "give the CSV file a composite run wrote with --series");
  const std::vector<series_month> rows = read_series_csv(options.input);
  std::string output = options.output;
  if (output.empty()) {
    output = options.input;
    if (ends_with(output, ".csv")) output.resize(output.size() - 4);
    output += ".png";
  }
  const series_layout layout = make_series_layout(options.width);
  canvas picture(layout.width, layout.height);
  draw_series(picture, layout, rows,
              "Sea-ice extent and area  ·  " + std::filesystem::path(options.input).filename().string());
  // The CSV is passed along as a file the picture must not replace, in case -o names it.
  picture.write_png(output, {options.input});
  std::fprintf(out, "Wrote %s (%d x %d pixels, %zu months)\n", output.c_str(), layout.width, layout.height,
               rows.size());
}

// Takes the options by value because split_byte_grid_name rewrites the input and the kind.
void draw_map(map_options options, std::FILE* out) {
  const bool netcdf = ends_with(options.input, ".nc");
  if (!netcdf) split_byte_grid_name(options);
  // Must follow the split, which may have taken the kind from the file name.
  const map_kind kind = options.kind.value_or(map_kind::mean);
  // The projection first: a bad --crs is told before any file is read.
  const map_projection projection(options.crs.empty() ? kDefaultCrs : options.crs);
  const map_layout layout = make_map_layout(options.width, projection);

  month_grid grid;
  std::string stem;
  std::vector<std::string> run_files;
  if (netcdf) {
    require_file(options.input, "NetCDF file", "give the NetCDF file a composite run wrote");
    grid = read_netcdf_month(options.input, kind, options.month);
    // Drops the three characters of ".nc", so that the picture's name starts with the bare file
    // name.
    stem = options.input.substr(0, options.input.size() - 3);
    run_files.push_back(options.input);
  } else {
    const std::string file = byte_grid_file(options.input, kind);
    require_file(file, "byte-grid composite file",
                 "give the prefix of a composite run's files (PREFIX for PREFIX_mea.dat ... _src.dat) or a "
                 "NetCDF file ending in .nc");
    // The cast is lossless: --nodata was held to -32768..32767 when parsed.
    grid = read_byte_grid_month(options.input, kind, options.month,
                                missing_code(static_cast<int16_t>(options.nodata)));
    stem = options.input;
    // The picture replaces none of the run's byte grids.
    for (map_kind other :
         {map_kind::mean, map_kind::count, map_kind::maximum, map_kind::minimum, map_kind::source})
      run_files.push_back(byte_grid_file(options.input, other));
  }
  // Uses the month found in the file rather than the option, so the name is right without --month
  // too: prefix "run", the mean and March 1971 give "run_mea_1971-03.png".
  const std::string output = options.output.empty() ? stem + "_" + std::string(kind_name(kind)) + "_" +
                                                          format_year_month(grid.when) + ".png"
                                                    : options.output;
  // One pool for the whole map: its thread count also serves the reading of the regions, and the
  // drawing runs on it.
  worker_pool pool(options.threads > 0 ? options.threads : default_thread_count());
  // The layers are read before anything is drawn, so that a bad one is
  // told before any file is written.
  shape_layer coast, regions;
  // Holds pointers to the two layers above, which must therefore live until draw_month_map
  // returns. A pointer is set only for a layer that was asked for.
  map_overlays overlays;
  if (!options.coast.empty()) {
    coast = read_shape_layer(options.coast, "", "--coast");
    overlays.coast = &coast;
  }
  if (!options.regions.empty()) {
    regions =
        read_region_layer(options.regions, options.regions_field, options.regions_names, pool.threads());
    overlays.regions = &regions;
  }
  // Nor any layer or names file it is drawn with.
  for (const std::string* layer : {&options.coast, &options.regions, &options.regions_names})
    if (!layer->empty()) run_files.push_back(*layer);
  canvas picture(layout.width, layout.height);
  draw_month_map(picture, grid, layout, projection, pool, overlays);
  picture.write_png(output, run_files);
  std::fprintf(out, "Wrote %s (%d x %d pixels)\n", output.c_str(), layout.width, layout.height);
}

}  // namespace

void run_map_program(const std::vector<std::string_view>& args, std::FILE* out) {
  map_options options = parse_map_options(args);
  // Comes first because the input is still empty when help was asked for.
  if (options.help) {
    std::fputs(map_usage().c_str(), out);
    return;
  }
  if (options.series) {
    plot_series(options, out);
  } else {
    draw_map(std::move(options), out);
  }
}

}  // namespace icecomp::map
