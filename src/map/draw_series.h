// Draws the extent and area series as a line chart.
#pragma once

#include <string>
#include <vector>

#include "map/canvas.h"
#include "map/series_csv.h"

namespace icecomp::map {

// The two lines, from the concentration scale, apart in colour and in
// lightness.
inline constexpr rgb kExtentColour{59, 82, 139};
inline constexpr rgb kAreaColour{94, 201, 98};

// Where the chart's parts go on a picture `width` pixels wide.
struct series_layout {
  int width = 0;
  int height = 0;
  double font_size = 0;
  double plot_x = 0, plot_y = 0, plot_width = 0, plot_height = 0;  // the axes' box
  double legend_x = 0, legend_y = 0;                               // top left of the legend
};

series_layout make_series_layout(int width);

// The months as a time in years (the middle of each month), the values in
// million km2 from 0 up; the years along the horizontal axis, a legend for
// the two lines, `title` above.
void draw_series(const canvas& picture, const series_layout& layout, const std::vector<series_month>& rows,
                 const std::string& title);

}  // namespace icecomp::map
