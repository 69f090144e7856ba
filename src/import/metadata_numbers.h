// The numbers of a metadata value as GDAL hands NetCDF and GeoTIFF
// attributes over: "70", "{33,45}", "33 45", "251b, 252b".
#pragma once

#include <vector>

namespace icecomp::import {

std::vector<double> numbers_in(const char* text);

}  // namespace icecomp::import
