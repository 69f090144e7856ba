/*
 * Collects outlines, as parts handed over by the region module's callback or traced from a raster
 * mask, into a shape_layer that the drawing functions read but do not change. A part to be filled
 * or stroked is made continuous in longitude, cut at 45 N and only then projected and turned into
 * pixels. That order matters, because the cut is a straight edge only in longitude and latitude.
 * Filling and stroking clip to the map between a cairo save and restore, so the clip ends with
 * them.
 */
#include "map/overlay_layers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "base/fatal_error.h"
#include "map/geographic_line.h"
#include "map/mask_outlines.h"
#include "modules/region_module.h"

namespace icecomp::map {

namespace {

constexpr double kEdgeLat = 45.0;
// A straight step in longitude and latitude is in general a curve on the projected map, so only
// short pieces follow it closely.
constexpr double kLongestStepDegrees = 0.5;

using point = std::pair<double, double>;  // longitude, latitude

// The module's read_shapes calls this with the layer that read_shape_layer passed as context.
// Coordinates are copied, so the layer owns its points. A kind that is neither outer ring nor hole
// is taken as a line.
void collect(void* context, const icecomp_shape_part* part) {
  auto& layer = *static_cast<shape_layer*>(context);
  shape_part p;
  p.what = part->kind == icecomp_shape_outer_ring ? shape_part::kind::outer_ring
           : part->kind == icecomp_shape_hole     ? shape_part::kind::hole
                                                  : shape_part::kind::line;
  p.feature = part->feature;
  p.lon.assign(part->lon, part->lon + part->count);
  p.lat.assign(part->lat, part->lat + part->count);
  p.label = part->label != nullptr ? part->label : "";
  layer.parts.push_back(std::move(p));
}

// The points with each longitude moved by whole turns next to the one
// before it, and long steps divided.
std::vector<point> unwrapped(const shape_part& part) {
  std::vector<point> out;
  for (size_t k = 0; k < part.lon.size(); ++k) {
    double lon = part.lon[k];
    const double lat = std::clamp(part.lat[k], -90.0, 90.0);
    if (!out.empty()) {
      const point last = out.back();
      // remainder gives the difference nearest to zero: after 179, a stored -179 differs by -358,
      // which becomes 2, so the point continues at 181. Longitudes may therefore leave -180..180.
      lon = last.first + std::remainder(lon - last.first, 360.0);
      // The larger of the two differences sets the count: 1.2 degrees over 0.5 is 2.4, so 3 steps
      // with two points between. A repeated point gives 0 steps and adds nothing between.
      const int steps = static_cast<int>(
          std::ceil(std::max(std::abs(lon - last.first), std::abs(lat - last.second)) / kLongestStepDegrees));
      for (int s = 1; s < steps; ++s) {
        const double t = static_cast<double>(s) / steps;
        out.push_back({last.first + t * (lon - last.first), last.second + t * (lat - last.second)});
      }
    }
    out.push_back({lon, lat});
  }
  return out;
}

// Callers pass points on opposite sides of the edge, so the latitudes differ and the divisor is
// not zero. From (10, 44.8) to (10.4, 45.2), t is 0.5 and the cut lies at longitude 10.2.
point on_edge(point a, point b) {
  const double t = (kEdgeLat - a.second) / (b.second - a.second);
  return {a.first + t * (b.first - a.first), kEdgeLat};
}

// Map x/y of points in longitude and latitude; false where one does not
// project.
bool project(const map_projection& projection, const std::vector<point>& points, std::vector<double>& x,
             std::vector<double>& y) {
  x.resize(points.size());
  y.resize(points.size());
  for (size_t k = 0; k < points.size(); ++k) {
    x[k] = points[k].first;
    y[k] = points[k].second;
  }
  projection.forward(x.data(), y.data(), x.size());
  for (size_t k = 0; k < x.size(); ++k) {
    // One point that does not project rejects the whole ring, as no path can run through an
    // infinite coordinate.
    if (!std::isfinite(x[k]) || !std::isfinite(y[k])) return false;
  }
  return true;
}

void clip_to_map(const canvas& picture, const map_layout& layout) {
  cairo_rectangle(picture.cr(), layout.map.x - 1, layout.map.y - 1, layout.map.width + 2,
                  layout.map.height + 2);
  cairo_clip(picture.cr());
}

}  // namespace

shape_layer read_shape_layer(const std::string& path, const std::string& label_field,
                             const std::string& option) {
  const region_module& module = load_region_module("option " + option);
  shape_layer layer;
  layer.file = path;
  icecomp_module_error error{};
  const int status = module.read_shapes(path.c_str(), label_field.c_str(), collect, &layer, &error);
  if (status != 0) {
    // strnlen stops at the end of the array, so a text that fills it without a final zero is not
    // read past it.
    const std::string where(error.where, strnlen(error.where, sizeof error.where));
    throw fatal_error(status, "option " + option + " " + where,
                      std::string(error.message, strnlen(error.message, sizeof error.message)));
  }
  return layer;
}

shape_layer read_region_layer(const std::string& path, const std::string& label_field,
                              const std::string& names_path, int threads) {
  // The raster reading is tried only if no label field was asked for and the failure's message
  // holds the words sought below. Changing that wording where it is produced would make raster
  // masks fail here.
  try {
    return read_shape_layer(path, label_field, "--regions");
  } catch (const fatal_error& e) {
    // Not vectors: a raster mask, placed on the grid as icecomp places it.
    if (!label_field.empty() || e.message().find("cannot be opened as a vector") == std::string::npos) throw;
  }
  std::vector<std::string> warnings;
  region_mask mask;
  try {
    mask = read_region_mask_file(path, names_path, "", threads, warnings);
  } catch (const fatal_error& e) {
    // A fault of the names file is told as it is, naming that file.
    if (e.where().rfind("region names ", 0) == 0) throw;
    throw fatal_error(
        e.status(), "option --regions " + path,
        "is neither a line or polygon layer nor a region mask GDAL reads (" + e.message() + ")");
  }
  return outline_mask(mask);
}

// The last entry of lines is the one being built: leaving the area ends it with a cut and opens an
// empty one, and entering starts that one with a cut. Latitudes 44.8, 45.2, 44.9 give one line of
// three points: cut, 45.2, cut.
std::vector<std::vector<point>> prepared_lines(const shape_part& part) {
  const std::vector<point> points = unwrapped(part);
  std::vector<std::vector<point>> lines(1);
  for (size_t k = 0; k < points.size(); ++k) {
    const point p = points[k];
    const bool in = p.second >= kEdgeLat;
    const bool was_in = k > 0 && points[k - 1].second >= kEdgeLat;
    if (k > 0 && in != was_in) {
      const point cut = on_edge(points[k - 1], p);
      lines.back().push_back(cut);
      if (!in)
        lines.emplace_back();
      else
        lines.back() = {cut};
    }
    if (in) lines.back().push_back(p);
  }
  std::erase_if(lines, [](const std::vector<point>& l) { return l.size() < 2; });
  return lines;
}

// The walk includes the edge from the last point back to the first. The result stays a single
// ring, so separate pieces north of 45 N are joined along that parallel, and a ring wholly south
// of it comes out empty.
std::vector<point> prepared_ring(const shape_part& part) {
  // Cut against the half-plane north of 45 N (in longitude and latitude,
  // where it is a straight edge): the part of the area on the grid.
  const std::vector<point> points = unwrapped(part);
  std::vector<point> out;
  for (size_t k = 0; k < points.size(); ++k) {
    const point a = points[k];
    const point b = points[(k + 1) % points.size()];
    const bool a_in = a.second >= kEdgeLat, b_in = b.second >= kEdgeLat;
    if (a_in) out.push_back(a);
    if (a_in != b_in) out.push_back(on_edge(a, b));
  }
  return out;
}

void fill_land(const canvas& picture, const map_layout& layout, const map_projection& projection,
               const shape_layer& layer) {
  cairo_t* cr = picture.cr();
  cairo_save(cr);
  clip_to_map(picture, layout);
  // With even-odd, a hole stays open whichever way its ring and the outer one run.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  picture.set_colour(kLandColour);
  std::vector<double> x, y;
  for (size_t k = 0; k < layer.parts.size(); ++k) {
    const shape_part& part = layer.parts[k];
    if (part.what == shape_part::kind::line || part.what == shape_part::kind::label_point) continue;
    const std::vector<point> ring = prepared_ring(part);
    if (ring.size() < 3 || !project(projection, ring, x, y)) continue;
    cairo_move_to(cr, layout.pixel_x(x[0]), layout.pixel_y(y[0]));
    for (size_t p = 1; p < x.size(); ++p) cairo_line_to(cr, layout.pixel_x(x[p]), layout.pixel_y(y[p]));
    cairo_close_path(cr);
    // A polygon's holes follow its outer ring; fill it once they are in.
    const bool last_of_polygon =
        k + 1 == layer.parts.size() || layer.parts[k + 1].what != shape_part::kind::hole;
    if (last_of_polygon) cairo_fill(cr);
  }
  cairo_new_path(cr);
  cairo_restore(cr);
}

void stroke_layer(const canvas& picture, const map_layout& layout, const map_projection& projection,
                  const shape_layer& layer, rgb colour, double width) {
  cairo_t* cr = picture.cr();
  cairo_save(cr);
  clip_to_map(picture, layout);
  picture.set_colour(colour);
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  std::vector<double> x, y;
  for (const shape_part& part : layer.parts) {
    if (part.what == shape_part::kind::label_point) continue;
    shape_part closed = part;
    // Rings are closed by repeating the first point and then cut as lines. prepared_ring would add
    // a stretch along 45 N, and stroking it would draw an outline no feature has.
    if (part.what != shape_part::kind::line && !part.lon.empty()) {
      closed.lon.push_back(part.lon.front());
      closed.lat.push_back(part.lat.front());
    }
    for (const std::vector<point>& line : prepared_lines(closed)) {
      x.resize(line.size());
      y.resize(line.size());
      for (size_t k = 0; k < line.size(); ++k) {
        x[k] = line[k].first;
        y[k] = line[k].second;
      }
      stroke_geographic(picture, layout, projection, x, y);
    }
  }
  cairo_restore(cr);
}

void label_features(const canvas& picture, const map_layout& layout, const map_projection& projection,
                    const shape_layer& layer) {
  // Per feature: the centroid of its largest ring, in pixels.
  struct best_ring {
    double area = 0, x = 0, y = 0;
    std::string label;
  };
  std::map<int64_t, best_ring> best;
  std::vector<double> x, y;
  for (const shape_part& part : layer.parts) {
    if (part.what == shape_part::kind::label_point && !part.label.empty()) {
      double px = part.lon[0], py = part.lat[0];
      projection.forward(px, py);
      if (!std::isfinite(px) || !std::isfinite(py)) continue;
      // Placed by hand: it wins over any ring of its feature.
      best[part.feature] = {1e300, layout.pixel_x(px), layout.pixel_y(py), part.label};
      continue;
    }
    if (part.what != shape_part::kind::outer_ring || part.label.empty()) continue;
    const std::vector<point> ring = prepared_ring(part);
    if (ring.size() < 3 || !project(projection, ring, x, y)) continue;
    // Shoelace sums: area gathers twice the signed area, hence the 2 and the 3 below. A square
    // from (0, 0) to (2, 2) gives area 8 and cx 24, so 4 square pixels and a centre at 24 / (3 *
    // 8) = 1. The sign cancels in the centre, so the ring's direction does not matter.
    double area = 0, cx = 0, cy = 0;
    for (size_t k = 0; k < x.size(); ++k) {
      const size_t n = (k + 1) % x.size();
      const double px0 = layout.pixel_x(x[k]), py0 = layout.pixel_y(y[k]);
      const double px1 = layout.pixel_x(x[n]), py1 = layout.pixel_y(y[n]);
      const double cross = px0 * py1 - px1 * py0;
      area += cross;
      cx += (px0 + px1) * cross;
      cy += (py0 + py1) * cross;
    }
    if (std::abs(area) < 1e-9) continue;
    best_ring r{std::abs(area) / 2, cx / (3 * area), cy / (3 * area), part.label};
    // The first lookup of a feature makes an entry of area 0, which any ring that gets this far
    // exceeds.
    if (r.area > best[part.feature].area) best[part.feature] = r;
  }
  const double size = 0.7 * layout.font_size;
  cairo_t* cr = picture.cr();
  for (const auto& [feature, r] : best) {
    // With a font_size of 10 the text size is 7, and rings under 4 * 49 = 196 square pixels get no
    // label. Labels placed by hand pass this test through their area of 1e300, but must still lie
    // on the map.
    if (r.area < size * size * 4 || !layout.map.contains(r.x, r.y)) continue;
    const double w = picture.text_width(r.label, size, true);
    picture.set_colour(kBackgroundColour, 0.75);
    cairo_rectangle(cr, r.x - w / 2 - 2, r.y - 0.55 * size - 1, w + 4, 1.1 * size + 2);
    cairo_fill(cr);
    picture.set_colour(kRegionColour);
    picture.text(r.label, r.x, r.y, size, 0.5, 0.5, true);
  }
}

}  // namespace icecomp::map
