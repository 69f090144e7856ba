// One line on the map, given in longitude and latitude.
#pragma once

#include <vector>

#include "map/canvas.h"
#include "map/map_layout.h"
#include "map/projection.h"

namespace icecomp::map {

// Strokes the line through the points (longitude/latitude), broken where a
// point does not project or where the line jumps across the map (the map's
// own cut, at 180 in a cylindrical projection).
void stroke_geographic(const canvas& picture, const map_layout& layout, const map_projection& projection,
                       std::vector<double> lon, std::vector<double> lat);

}  // namespace icecomp::map
