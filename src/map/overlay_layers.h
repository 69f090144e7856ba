// Coastlines and region outlines over a map: vector layers read through the
// region module (in any format and system GDAL reads), cut at the grid's
// 45 N edge and drawn in the map's projection.
#pragma once

#include <string>
#include <vector>

#include "map/canvas.h"
#include "map/map_layout.h"
#include "map/projection.h"

namespace icecomp::map {

// Land fill of coastline polygons: a sand colour apart from the grey of
// unobserved cells; coastlines and region outlines.
inline constexpr rgb kLandColour{222, 206, 168};
inline constexpr rgb kCoastColour{70, 50, 30};
inline constexpr rgb kRegionColour{230, 110, 20};

// One line or ring in longitude and latitude, as stored.
struct shape_part {
  // label_point: one point where the feature's label goes, not drawn.
  enum class kind { line, outer_ring, hole, label_point };
  kind what = kind::line;
  int64_t feature = 0;
  std::vector<double> lon, lat;
  std::string label;
};

struct shape_layer {
  std::string file;
  std::vector<shape_part> parts;
};

// Reads every line and ring of the file's first layer; labels from
// `label_field` ("" for the first text field). Failures end the run
// (status 2) naming `option` and the file.
shape_layer read_shape_layer(const std::string& path, const std::string& label_field,
                             const std::string& option);
// The same for --regions: a polygon layer as above, or else a raster region
// mask with its flags, outlined along the grid cells it places.
// `names_path` ("" for none) names a raster mask's codes; a mask is placed
// on `threads` threads.
shape_layer read_region_layer(const std::string& path, const std::string& label_field,
                              const std::string& names_path, int threads);

// The points of a part ready to project: each step to the next point taken
// the short way round (a step from 179 E to 179 W crosses 180, not 0),
// steps longer than half a degree divided, and the line cut where it
// leaves the grid, north of 45 N. Rings are cut as areas, lines as lines.
std::vector<std::vector<std::pair<double, double>>> prepared_lines(const shape_part& part);
std::vector<std::pair<double, double>> prepared_ring(const shape_part& part);

// Fills the outer rings of the layer's polygons, their holes left open.
void fill_land(const canvas& picture, const map_layout& layout, const map_projection& projection,
               const shape_layer& layer);
// Strokes every line and ring of the layer.
void stroke_layer(const canvas& picture, const map_layout& layout, const map_projection& projection,
                  const shape_layer& layer, rgb colour, double width);
// Writes each feature's label at the middle of its largest ring on the map.
void label_features(const canvas& picture, const map_layout& layout, const map_projection& projection,
                    const shape_layer& layer);

}  // namespace icecomp::map
