// The regions of a mask placed on the composite grid: which region each
// cell belongs to, and the code and name of every region. Filled by the
// mask reader; read by the regional series and the NetCDF writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/grid.h"

namespace icecomp {

// The region index of a cell that lies in no region.
inline constexpr int16_t kNoRegion = -1;
// Most regions a mask may hold, and the longest name, bytes.
inline constexpr int kMaxRegions = 250;
inline constexpr int kMaxRegionName = 63;
// Region codes are stored as 16-bit integers; the lowest value marks the
// cells of no region in the NetCDF file.
inline constexpr int32_t kRegionCodeFill = -32768;
inline constexpr int32_t kRegionCodeLowest = -32767;
inline constexpr int32_t kRegionCodeHighest = 32767;

struct region_def {
  int32_t code = 0;
  std::string name;
};

struct region_mask {
  std::string file;                  // the mask as the user named it
  std::vector<region_def> regions;   // ascending by code
  std::vector<int16_t> cell_region;  // kCells entries, row-major: index into regions or kNoRegion

  bool empty() const { return regions.empty(); }
};

}  // namespace icecomp
