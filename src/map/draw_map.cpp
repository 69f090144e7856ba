/*
 * Paints one month's grid as a finished map picture, layer upon layer. The cells are written
 * straight into the image surface's memory: pixels are projected back to longitude and latitude on
 * the pool's threads, and the cell under each gives its colour. Everything after that goes through
 * cairo on top, so the cell fill has to come first or it would overwrite the lines and text. Both
 * directions use the same layout and CRS, which keeps lines and cells aligned, and the legend
 * takes its colours from the same palette functions as the cells.
 */
#include "map/draw_map.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

#include "base/grid.h"
#include "base/grid_geometry.h"
#include "base/source_table.h"
#include "map/axis_ticks.h"
#include "map/geographic_line.h"
#include "map/palette.h"

namespace icecomp::map {
namespace {

constexpr rgb kInk{20, 20, 20};
constexpr rgb kGraticule{40, 40, 40};

// The cast to unsigned char is needed because std::toupper is undefined for negative char values.
std::string capitalised(std::string_view text) {
  std::string s(text);
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

// Red lands in bits 16 to 23, green in 8 to 15, blue in 0 to 7, and the top byte stays zero: {20,
// 20, 20} gives 0x141414.
uint32_t packed(rgb c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; }

// Gives 0 when no cell is present. Cell colours and legend both scale by this result, so the bar
// matches the map.
int largest_count(const month_grid& grid) {
  int largest = 0;
  for (int c = 0; c < kCells; ++c) {
    if (grid.present[c]) largest = std::max(largest, grid.value[c]);
  }
  return largest;
}

// The colour of every cell, packed as the image surface stores pixels.
std::vector<uint32_t> cell_colours(const month_grid& grid) {
  // Every cell starts as empty, so the loop can simply skip the absent ones.
  std::vector<uint32_t> colours(kCells, packed(kEmptyCellColour));
  const int largest = largest_count(grid);
  for (int c = 0; c < kCells; ++c) {
    if (!grid.present[c]) continue;
    const int v = grid.value[c];
    switch (grid.kind) {
      case map_kind::count:
        colours[c] = packed(count_colour(v, largest));
        break;
      case map_kind::source:
        colours[c] = packed(source_colour(v));
        break;
      default:
        // The clamp keeps the value within 0..100 plus 101, the special value that the legend
        // shows separately.
        colours[c] = packed(concentration_colour(std::clamp(v, 0, 101)));
        break;
    }
  }
  return colours;
}

void fill_cells(const canvas& picture, const month_grid& grid, const map_layout& layout,
                const map_projection& projection, worker_pool& pool) {
  const std::vector<uint32_t> colours = cell_colours(grid);
  cairo_surface_t* surface = picture.surface();
  // Cairo requires a flush before its pixels are touched directly, and the mark_dirty at the end
  // so that later drawing sees the new contents.
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);

  // Rounding outwards takes in pixels the map only partly covers: a left edge at 35.4 starts at
  // column 35. Clamping to the picture keeps the writes inside the surface's memory.
  const int col_first = std::max(0, static_cast<int>(std::floor(layout.map.x)));
  const int col_end = std::min(picture.width(), static_cast<int>(std::ceil(layout.map.right())));
  const int row_first = std::max(0, static_cast<int>(std::floor(layout.map.y)));
  const int row_end = std::min(picture.height(), static_cast<int>(std::ceil(layout.map.bottom())));
  const int rows = row_end - row_first;
  const int columns = col_end - col_first;
  if (rows <= 0 || columns <= 0) return;

  // Each task takes every tasks-th row: with 4 tasks, task 1 fills rows 1, 5, 9 and so on from
  // row_first. No two tasks share a row, so the pixel writes need no lock. The cap at `rows`
  // leaves no task without work.
  const int tasks = std::min(pool.threads(), rows);
  pool.run(tasks, [&](int64_t task) {
    // A transformation is not to be shared between threads.
    const map_projection own(projection.crs());
    std::vector<double> x(columns), y(columns);
    for (int row = row_first + static_cast<int>(task); row < row_end; row += tasks) {
      for (int k = 0; k < columns; ++k) {
        // Half a pixel is added to sample at the pixel's centre. Both buffers are refilled for
        // every row because inverse() replaces their contents with longitude and latitude.
        x[k] = layout.projected_x(col_first + k + 0.5);
        y[k] = layout.projected_y(row + 0.5);
      }
      own.inverse(x.data(), y.data(), x.size());
      // Rows are found by the stride in bytes, since cairo may pad a row beyond its pixels. The
      // wide type keeps the product from overflowing an int.
      auto* pixels = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(row) * stride);
      for (int k = 0; k < columns; ++k) {
        if (!std::isfinite(x[k]) || !std::isfinite(y[k])) continue;
        const int c = cell_at(x[k], y[k]);
        // A pixel that has no inverse or lies off the grid (-1) keeps what the picture already
        // held.
        if (c >= 0) pixels[col_first + k] = colours[c];
      }
    }
  });
  cairo_surface_mark_dirty(surface);
}

// Both ends are included: -180 to 180 by 0.5 gives 721 points. Multiplying rather than adding up
// keeps rounding errors from growing, and rounding the count absorbs the error of the division.
std::vector<double> steps(double from, double to, double step) {
  std::vector<double> v;
  const int count = static_cast<int>(std::round((to - from) / step));
  for (int k = 0; k <= count; ++k) v.push_back(from + step * k);
  return v;
}

// Longitudes in -180..180, as a CRS whose map is cut at 180 expects them.
double signed_longitude(double lon) { return lon >= 180 ? lon - 360 : lon; }

// Expects whole degrees from 0 to 359; 210 becomes "150°W". 0 and 180 belong to neither side and
// get no letter.
std::string longitude_label(int lon) {
  if (lon == 0 || lon == 180) return std::to_string(lon) + "°";
  return lon < 180 ? std::to_string(lon) + "°E" : std::to_string(360 - lon) + "°W";
}

// The pixel of one geographic point, or nothing.
bool pixel_of(const map_layout& layout, const map_projection& projection, double lon, double lat, double& px,
              double& py) {
  double x = signed_longitude(lon), y = lat;
  projection.forward(x, y);
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  px = layout.pixel_x(x);
  py = layout.pixel_y(y);
  return true;
}

void draw_graticule(const canvas& picture, const map_layout& layout, const map_projection& projection) {
  cairo_t* cr = picture.cr();
  const double f = layout.font_size;
  cairo_save(cr);
  // The clip is one pixel wider than the map on each side, to leave room for the rim's stroke
  // where it touches the map's edge.
  cairo_rectangle(cr, layout.map.x - 1, layout.map.y - 1, layout.map.width + 2, layout.map.height + 2);
  cairo_clip(cr);
  picture.set_colour(kGraticule, 0.45);
  cairo_set_line_width(cr, std::max(0.6, f / 16));
  for (int lat = 50; lat <= 80; lat += 10) {
    // Parallels and meridians are sampled densely because they may be curves in the CRS, while the
    // stroke joins points with straight segments.
    std::vector<double> lon = steps(-180, 180, 0.5);
    stroke_geographic(picture, layout, projection, lon, std::vector<double>(lon.size(), lat));
  }
  for (int lon = 0; lon < 360; lon += 30) {
    std::vector<double> lat = steps(45, 90, 0.25);
    stroke_geographic(picture, layout, projection, std::vector<double>(lat.size(), signed_longitude(lon)),
                      lat);
  }
  // The grid's edge, 45 N.
  picture.set_colour(kInk);
  cairo_set_line_width(cr, std::max(1.0, f / 10));
  std::vector<double> rim = steps(-180, 180, 0.25);
  stroke_geographic(picture, layout, projection, rim, std::vector<double>(rim.size(), 45.0));
  // This also lifts the clip; the longitude labels below lie outside the rim and would otherwise
  // be cut away.
  cairo_restore(cr);

  // Longitude labels just outside the rim, pushed away from the pole.
  double pole_x = 0, pole_y = 0;
  // The pole gives the direction in which labels are pushed, so without it neither kind of label
  // is drawn.
  if (!pixel_of(layout, projection, 0, 90, pole_x, pole_y)) return;
  picture.set_colour(kInk);
  // The starting score is so low that the first meridian that projects wins; 15 E stays if none
  // does.
  double label_lon = 15, best = -1e300;
  for (int lon = 0; lon < 360; lon += 30) {
    double px = 0, py = 0;
    if (!pixel_of(layout, projection, lon, 45, px, py)) continue;
    const double dx = px - pole_x, dy = py - pole_y;
    const double length = std::hypot(dx, dy);
    // A rim point this close to the pole gives no usable direction, and a length of zero would
    // divide by zero.
    if (length < 1) continue;
    // The unit vector from the pole is stretched more sideways than vertically because the labels
    // are wider than they are high. A rim point directly right of the pole has its label centred
    // 1.6 f further right.
    picture.text(longitude_label(lon), px + dx / length * 1.6 * f, py + dy / length * 1.1 * f, 0.85 * f, 0.5,
                 0.5);
    // The latitude labels go along the half-way meridian nearest the lower right.
    double mx = 0, my = 0;
    // Pixel y grows downwards, so the largest mx + my is the point furthest to the lower right.
    if (pixel_of(layout, projection, lon + 15, 45, mx, my) && mx + my > best) {
      best = mx + my;
      label_lon = lon + 15;
    }
  }
  for (int lat = 50; lat <= 80; lat += 10) {
    double px = 0, py = 0;
    if (!pixel_of(layout, projection, label_lon, lat, px, py)) continue;
    const std::string label = std::to_string(lat) + "°N";
    const double w = picture.text_width(label, 0.75 * f);
    // A translucent patch keeps the label legible over cells and lines.
    picture.set_colour(kBackgroundColour, 0.7);
    cairo_rectangle(cr, px - w / 2 - 2, py - 0.55 * f, w + 4, 1.1 * f);
    cairo_fill(cr);
    picture.set_colour(kInk);
    picture.text(label, px, py, 0.75 * f, 0.5, 0.5);
  }
}

void draw_title(const canvas& picture, const month_grid& grid, const map_layout& layout) {
  // Only the file's name is shown, without its directories.
  const std::string title = capitalised(kind_title(grid.kind)) + ", " + format_year_month(grid.when) +
                            "  ·  " + std::filesystem::path(grid.file).filename().string();
  picture.set_colour(kInk);
  picture.text(title, layout.title.x + layout.title.width / 2, layout.title.y + layout.title.height / 2,
               1.3 * layout.font_size, 0.5, 0.5, true);
}

// A small square of `colour` with `label` to its right; returns the x after it.
double swatch(const canvas& picture, double x, double y, double f, rgb colour, const std::string& label) {
  cairo_t* cr = picture.cr();
  picture.set_colour(colour);
  cairo_rectangle(cr, x, y, f, f);
  // Preserving the path lets the stroke below outline the same square.
  cairo_fill_preserve(cr);
  picture.set_colour(kInk, 0.6);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  picture.set_colour(kInk);
  picture.text(label, x + 1.4 * f, y + f / 2, 0.9 * f, 0, 0.5);
  // The advance is 3.0 f plus the label's width, the same sum the source legend uses to decide on
  // a new row; change both together.
  return x + 1.4 * f + picture.text_width(label, 0.9 * f) + 1.6 * f;
}

// A horizontal bar of the scale `colour_at` (0..1) from `low` to `high`
// with ticks and a caption above.
template <class Colour>
void scale_bar(const canvas& picture, const map_layout& layout, const std::string& caption, double low,
               double high, Colour colour_at) {
  cairo_t* cr = picture.cr();
  const double f = layout.font_size;
  const double x = layout.legend.x + 0.08 * layout.width;
  const double w = 0.5 * layout.width;
  const double y = layout.legend.y + 1.5 * f;
  const double h = 1.1 * f;
  picture.set_colour(kInk);
  picture.text(caption, x, layout.legend.y, 0.95 * f, 0, 0);
  cairo_pattern_t* gradient = cairo_pattern_create_linear(x, 0, x + w, 0);
  // 33 evenly spaced stops sample the colour scale, and cairo blends between neighbours.
  for (int k = 0; k <= 32; ++k) {
    const rgb c = colour_at(k / 32.0);
    cairo_pattern_add_color_stop_rgb(gradient, k / 32.0, c.r / 255.0, c.g / 255.0, c.b / 255.0);
  }
  cairo_rectangle(cr, x, y, w, h);
  cairo_set_source(cr, gradient);
  cairo_fill_preserve(cr);
  // The context holds its own reference to the pattern, so the one from its creation can be
  // dropped here.
  cairo_pattern_destroy(gradient);
  picture.set_colour(kInk, 0.6);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  picture.set_colour(kInk);
  // The round ticks, and the ends of the bar where they leave room.
  std::vector<double> ticks = axis_ticks(low, high, 6);
  // An end gets its own tick only if the nearest round tick is over a twelfth of the range away.
  // From 1 to 255 that is about 21, so a first tick at 50 would leave room for the 1.
  const double room = (high - low) / 12;
  if (ticks.front() - low > room) ticks.insert(ticks.begin(), low);
  if (high - ticks.back() > room) ticks.push_back(high);
  for (double t : ticks) {
    // Low equals high when the largest count is 1; the tick then sits at the bar's left end
    // instead of dividing by zero.
    const double px = high > low ? x + (t - low) / (high - low) * w : x;
    cairo_move_to(cr, px, y + h);
    cairo_line_to(cr, px, y + h + 0.35 * f);
    cairo_stroke(cr);
    picture.text(std::to_string(static_cast<int>(std::lround(t))), px, y + h + 0.45 * f, 0.85 * f, 0.5, 0);
  }
}

// `land`: the map fills land polygons, so the legend names their colour.
void draw_legend(const canvas& picture, const month_grid& grid, const map_layout& layout, bool land) {
  const double f = layout.font_size;
  // The scale bar ends at 0.58 of the width, so swatches starting at 0.64 stay clear of it.
  const double side_x = layout.legend.x + 0.64 * layout.width;
  const double row_one = layout.legend.y + 1.5 * f;
  const double row_two = row_one + 1.6 * f;
  switch (grid.kind) {
    case map_kind::source: {
      picture.set_colour(kInk);
      picture.text("Data source of the cell", layout.legend.x + 0.08 * layout.width, layout.legend.y,
                   0.95 * f, 0, 0);
      // The codes present, in the order of the source table, then mixed, then others.
      std::vector<int> codes;
      // Indexed by the code's low byte, so that negative codes fit too: -1 is marked at 255.
      std::vector<uint8_t> seen(256, 0);
      for (int c = 0; c < kCells; ++c) {
        if (grid.present[c]) seen[grid.value[c] & 0xff] = 1;
      }
      for (const data_source& s : kDataSources) {
        if (seen[s.code & 0xff]) codes.push_back(s.code);
      }
      if (seen[kMixedSourceCode]) codes.push_back(kMixedSourceCode);
      for (int b = 0; b < 256; ++b) {
        // Turns the byte back into a signed code, 255 into -1. Codes already listed from the table
        // or as mixed are skipped below.
        const int code = static_cast<int8_t>(b);
        if (seen[b] && code != kMixedSourceCode && !source_of_code(code)) codes.push_back(code);
      }
      double x = layout.legend.x + 0.08 * layout.width;
      double y = row_one;
      // Starts a new row when the entry would pass 96 % of the width, then moves x on for the next
      // entry.
      auto item = [&](rgb colour, const std::string& label) {
        const double needed = 3.0 * f + picture.text_width(label, 0.9 * f);
        if (x + needed > layout.width - 0.04 * layout.width) {
          x = layout.legend.x + 0.08 * layout.width;
          y += 1.6 * f;
        }
        x = swatch(picture, x, y, f, colour, label);
      };
      for (int code : codes) {
        // A label carried by the grid itself takes precedence over the general one.
        const auto named = grid.source_labels.find(code);
        item(source_colour(code), named != grid.source_labels.end() ? named->second : source_label(code));
      }
      item(kEmptyCellColour, "no observation");
      if (land) item(kLandColour, "land");
      return;
    }
    case map_kind::count: {
      // At least 1, so that a month without counts does not give a bar that runs backwards from 1
      // to 0.
      const int largest = std::max(1, largest_count(grid));
      // A byte-grid count file holds 255 for any count above it.
      const bool capped = largest == 255 && std::string_view(grid.file).ends_with(".dat");
      scale_bar(picture, layout,
                capped ? "Observations per cell (255: 255 or more)" : "Observations per cell", 1, largest,
                count_scale_colour);
      const double next = swatch(picture, side_x, row_one, f, kEmptyCellColour, "no observation");
      if (land) swatch(picture, next, row_one, f, kLandColour, "land");
      return;
    }
    default:
      scale_bar(picture, layout, capitalised(kind_title(grid.kind)) + " (%)", 0, 100,
                [](double t) { return concentration_colour(static_cast<int>(std::lround(t * 100))); });
      swatch(picture, side_x, row_one, f, kSpecialValueColour, "101: special values");
      const double next = swatch(picture, side_x, row_two, f, kEmptyCellColour, "no observation");
      if (land) swatch(picture, next, row_two, f, kLandColour, "land");
      return;
  }
}

}  // namespace

// Only a latitude of exactly 45 is nudged, to the next double northwards. The -1 tells fill_cells
// to leave the pixel alone.
int cell_at(double lon, double lat) {
  // The map closes the grid at 45 N: a point on the south edge takes the
  // last row rather than falling off the grid.
  const std::optional<grid_cell> cell =
      cell_of(lon, lat == kGridSouth ? std::nextafter(kGridSouth, kGridNorth) : lat);
  return cell ? cell->index() : -1;
}

void draw_month_map(const canvas& picture, const month_grid& grid, const map_layout& layout,
                    const map_projection& projection, worker_pool& pool, const map_overlays& overlays) {
  fill_cells(picture, grid, layout, projection, pool);
  if (overlays.coast != nullptr) fill_land(picture, layout, projection, *overlays.coast);
  draw_graticule(picture, layout, projection);
  const double line = std::max(2.0, layout.font_size / 8);
  // Region outlines often follow the coast; the coastline is drawn over them.
  if (overlays.regions != nullptr)
    stroke_layer(picture, layout, projection, *overlays.regions, kRegionColour, line);
  if (overlays.coast != nullptr)
    stroke_layer(picture, layout, projection, *overlays.coast, kCoastColour, line);
  // The names come after the coastline so that no line runs across them.
  if (overlays.regions != nullptr) label_features(picture, layout, projection, *overlays.regions);
  draw_title(picture, grid, layout);
  draw_legend(picture, grid, layout, overlays.coast != nullptr);
}

}  // namespace icecomp::map
