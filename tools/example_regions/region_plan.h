// The 15 sea regions of the example world: sectors of the Arctic Ocean
// between 66 and 80 N, the Central Arctic north of them, the enclosed seas
// of the example geography, three southern basins; then land and the rest. Every output
// of icecomp-example-regions places a cell by region_of_cell.
#pragma once

#include <array>

#include "../example/geography.h"

namespace icecomp_example {

struct region_entry {
  int code;
  const char* name;
};

inline constexpr int kOutsideCode = 0;
inline constexpr int kLandCode = 99;

// Every code of the mask with its name, ascending; "outside" and "land"
// are no sea region.
inline constexpr std::array<region_entry, 17> kRegionPlan = {{
    {kOutsideCode, "outside"},
    {1, "Central Arctic"},
    {2, "Barents and Kara Seas"},
    {3, "Laptev and East Siberian Seas"},
    {4, "Chukchi and Beaufort Seas"},
    {5, "Canadian Archipelago"},
    {6, "Baffin Bay"},
    {7, "Bering Sea"},
    {8, "Nordic Seas"},
    {9, "Baltic Sea"},
    {10, "White Sea"},
    {11, "Hudson Bay"},
    {12, "Gulf of St. Lawrence"},
    {13, "Sea of Okhotsk"},
    {14, "Greenland Sea"},
    {15, "Labrador Sea"},
    {kLandCode, "land"},
}};

// The code of grid cell (col 1..1440, row 1..360) of the example geography.
int region_of_cell(const geography& geo, int col, int row);

}  // namespace icecomp_example
