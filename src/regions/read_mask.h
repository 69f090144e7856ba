// A region mask placed on the composite grid by the sampling layer's
// sub-cell rule: each cell takes the region that holds the largest share
// of its area, where the parts outside every sea region compete as "no
// region".
#pragma once

#include <string>
#include <vector>

#include "base/region_mask.h"
#include "threads/worker_pool.h"

namespace icecomp::regions {

struct mask_source {
  std::string path;        // the mask
  std::string names_path;  // "" or code,name lines (for a raster's codes, or a polygon field's codes)
  std::string field;       // "" for a raster; else the polygons' field naming the region
};

// Reads and places the mask. A file that cannot be read, a mask without
// codes or names, a field the layer lacks or a mask with no sea region on
// the grid ends the run (status 2) naming the file. Anything the caller
// should be warned about goes to `warnings`. The placing runs on `pool`.
region_mask read_region_mask(const mask_source& source, std::vector<std::string>& warnings,
                             worker_pool& pool);

}  // namespace icecomp::regions
