#include "map/map_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/fatal_error.h"
#include "base/grid_geometry.h"

namespace icecomp::map {

namespace {

// Whether cells all over the grid project inside the frame that the 45 N
// circle and the pole span: a CRS centred elsewhere (the south pole) puts
// them outside it or nowhere.
bool grid_inside_frame(const map_layout& frame, const map_projection& projection) {
  std::vector<double> x, y;
  for (double lat = 45.125; lat < 90; lat += 5) {
    for (double lon = -179.875; lon < 180; lon += 10) {
      x.push_back(lon);
      y.push_back(lat);
    }
  }
  projection.forward(x.data(), y.data(), x.size());
  const double slack_x = 1e-6 * (frame.x_max - frame.x_min);
  const double slack_y = 1e-6 * (frame.y_max - frame.y_min);
  for (size_t k = 0; k < x.size(); ++k) {
    if (!std::isfinite(x[k]) || !std::isfinite(y[k]) || x[k] < frame.x_min - slack_x ||
        x[k] > frame.x_max + slack_x || y[k] < frame.y_min - slack_y || y[k] > frame.y_max + slack_y)
      return false;
  }
  return true;
}

}  // namespace

map_layout make_map_layout(int width, const map_projection& projection) {
  // The grid's south edge at every column edge, and the pole.
  constexpr int kSteps = kCols;
  std::vector<double> x(kSteps + 1), y(kSteps + 1);
  for (int k = 0; k < kSteps; ++k) {
    x[k] = -180.0 + kCellDegrees * k;
    y[k] = kGridSouth;
  }
  x[kSteps] = 0.0;
  y[kSteps] = kGridNorth;
  projection.forward(x.data(), y.data(), x.size());

  map_layout layout;
  layout.x_min = layout.y_min = std::numeric_limits<double>::infinity();
  layout.x_max = layout.y_max = -std::numeric_limits<double>::infinity();
  for (size_t k = 0; k < x.size(); ++k) {
    if (!std::isfinite(x[k]) || !std::isfinite(y[k])) continue;
    layout.x_min = std::min(layout.x_min, x[k]);
    layout.x_max = std::max(layout.x_max, x[k]);
    layout.y_min = std::min(layout.y_min, y[k]);
    layout.y_max = std::max(layout.y_max, y[k]);
  }
  const double extent_x = layout.x_max - layout.x_min;
  const double extent_y = layout.y_max - layout.y_min;
  if (!(extent_x > 0) || !(extent_y > 0) || !grid_inside_frame(layout, projection))
    fail("option --crs '" + projection.crs() + "'",
         "The grid north of 45 N does not project to an area in this CRS; give a map CRS such as EPSG:3413");

  layout.width = width;
  layout.font_size = std::max(10.0, width / 70.0);
  const double f = layout.font_size;
  const double margin = std::round(3.2 * f);  // room for the longitude labels
  const double title_height = std::round(2.8 * f);
  const double legend_height = std::round(5.0 * f);

  const double map_width = width - 2 * margin;
  // A CRS that stretches the circle far north-south is kept to twice the
  // width in height, title and legend included.
  const double most_map_height = 2.0 * width - title_height - 2 * margin - legend_height;
  layout.scale = std::min(map_width / extent_x, most_map_height / extent_y);
  const double map_height = extent_y * layout.scale;
  const double drawn_width = extent_x * layout.scale;
  layout.title = pixel_box{0, 0, static_cast<double>(width), title_height};
  layout.map = pixel_box{(width - drawn_width) / 2, title_height + margin, drawn_width, map_height};
  layout.legend = pixel_box{0, layout.map.bottom() + margin, static_cast<double>(width), legend_height};
  layout.height = static_cast<int>(std::ceil(layout.legend.bottom()));
  return layout;
}

}  // namespace icecomp::map
