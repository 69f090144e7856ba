// Draws one month of one field as a map: the cells on the CRS's map north
// of 45 N, a graticule with labels, a title and a legend.
#pragma once

#include <string>

#include "map/canvas.h"
#include "map/map_layout.h"
#include "map/month_grid.h"
#include "map/overlay_layers.h"
#include "map/projection.h"
#include "threads/worker_pool.h"

namespace icecomp::map {

// The index (row-major, column fastest) of the cell under a point, or -1
// north of the pole or south of 45 N, the cells as base/grid_geometry.h
// places them.
int cell_at(double lon, double lat);

// Draws `grid` onto a picture of the layout's size. The cells are found by
// taking every pixel of the map back to longitude/latitude, on the pool's
// threads, each with its own transformation to `projection`'s CRS.
// Over the cells: the land of `coast` filled and its lines, the outlines of
// `regions` with their names (each when given).
struct map_overlays {
  const shape_layer* coast = nullptr;
  const shape_layer* regions = nullptr;
};
void draw_month_map(const canvas& picture, const month_grid& grid, const map_layout& layout,
                    const map_projection& projection, worker_pool& pool, const map_overlays& overlays = {});

}  // namespace icecomp::map
