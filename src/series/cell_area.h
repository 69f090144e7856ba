// Cell areas come from the grid geometry; this header stays for the series.
#pragma once

#include "base/grid_geometry.h"
