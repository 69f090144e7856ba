// Region outlines from a region mask already placed on the grid (a raster
// mask given to icecomp-map --regions): the borders between cells of
// different regions as lines, and one label point per region.
#pragma once

#include "base/region_mask.h"
#include "map/overlay_layers.h"

namespace icecomp::map {

// Every border between two neighbouring cells of which at least one lies
// in a region and the two differ, along the cells' edges (runs of edges
// along one row or column joined into one line), and per region a label
// point at the cell nearest the middle of its cells.
shape_layer outline_mask(const region_mask& mask);

}  // namespace icecomp::map
