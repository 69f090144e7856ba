// HDF5 files made with HDF5 itself, for what GDAL cannot write: a NetCDF-4
// chart whose variable keeps its values in another file.
#pragma once

#include <string>

namespace icecomp::testing {

// A NetCDF-4 (HDF5) chart of 16 × 4 bytes in longitude and latitude (0..16
// E, 86..90 N, WGS 84, units %), its variable `ice` stored in the first 64
// bytes of `values_file` (HDF5's external storage). A failure throws
// std::runtime_error.
void write_chart_with_external_values(const std::string& path, const std::string& values_file);

// A plain HDF5 file of two 16 × 4 byte variables, `a` all 30 and `b` all
// 70, which GDAL lists as the subdata sets HDF5:"path"://a and ://b.
void write_hdf5_two_variables(const std::string& path);

}  // namespace icecomp::testing
