// Where the title, the map and the legend go on the picture, and how map
// coordinates become pixels. The map's extent is the 45 N circle (the
// grid's southern edge) as the CRS draws it.
#pragma once

#include "map/projection.h"

namespace icecomp::map {

// A rectangle in pixels; pixel (i, j) covers [i, i + 1) x [j, j + 1).
struct pixel_box {
  double x = 0, y = 0, width = 0, height = 0;
  double right() const { return x + width; }
  double bottom() const { return y + height; }
  bool contains(double px, double py) const { return px >= x && px < right() && py >= y && py < bottom(); }
};

struct map_layout {
  int width = 0;
  int height = 0;
  double font_size = 0;  // the base text size in pixels
  pixel_box title;
  pixel_box map;     // the extent of the 45 N circle
  pixel_box legend;  // below the map
  // The extent in the CRS's units and its pixels per unit.
  double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  double scale = 0;

  double pixel_x(double x) const { return map.x + (x - x_min) * scale; }
  double pixel_y(double y) const { return map.y + (y_max - y) * scale; }
  double projected_x(double px) const { return x_min + (px - map.x) / scale; }
  double projected_y(double py) const { return y_max - (py - map.y) / scale; }
};

// The layout of a map `width` pixels wide (the height follows from the
// extent). A CRS in which the 45 N circle has no extent ends the run naming
// the option --crs.
map_layout make_map_layout(int width, const map_projection& projection);

}  // namespace icecomp::map
