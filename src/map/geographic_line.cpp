/*
 * Projects a geographic line in its own copies of the coordinates and strokes it as one cairo
 * path, split wherever the projected points are not continuous.
 */
#include "map/geographic_line.h"

#include <cmath>

namespace icecomp::map {

void stroke_geographic(const canvas& picture, const map_layout& layout, const map_projection& projection,
                       std::vector<double> lon, std::vector<double> lat) {
  projection.forward(lon.data(), lat.data(), lon.size());
  cairo_t* cr = picture.cr();
  bool drawing = false;
  double last_x = 0, last_y = 0;
  for (size_t k = 0; k < lon.size(); ++k) {
    if (!std::isfinite(lon[k]) || !std::isfinite(lat[k])) {
      drawing = false;
      continue;
    }
    const double px = layout.pixel_x(lon[k]);
    const double py = layout.pixel_y(lat[k]);
    // A step of a quarter of the picture's width or more starts a new piece: at width 1000, that
    // is 250 pixels.
    if (drawing && std::hypot(px - last_x, py - last_y) < layout.width / 4.0) {
      cairo_line_to(cr, px, py);
    } else {
      cairo_move_to(cr, px, py);
    }
    drawing = true;
    last_x = px;
    last_y = py;
  }
  cairo_stroke(cr);
}

}  // namespace icecomp::map
