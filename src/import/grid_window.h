// The window of a regional grid file: the smallest that holds every
// observed cell of its records.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "import/import_settings.h"

namespace icecomp::import {

// The rows from the first to the last observed one; the columns as the
// shortest run that holds every observed column, continuing past column
// 1440 at column 1 where that run is shorter than the plain one. None when
// no cell of any grid is observed. Each grid holds kCells bytes, negative
// for no observation.
std::optional<grid_window> smallest_window(const std::vector<const std::vector<int8_t>*>& grids);

// Whether cell (column, row), 1-based, lies in the window.
bool window_holds(const grid_window& w, int column, int row);

}  // namespace icecomp::import
