// Errors of the NetCDF export: every one ends the run naming the file as the
// user gave it.
#pragma once

#include <string>
#include <string_view>

namespace icecomp {

inline constexpr const char* kNetcdfWhere = "NetCDF file";

// Throws fatal_error (status 2): "Error writing file 'NAME': TEXT".
[[noreturn]] void netcdf_write_failed(const std::string& display_name, const std::string& text);

// Throws as above when a libnetcdf call returned `status` != NC_NOERR; the
// text is the library's, followed by the step in parentheses.
void check_nc(int status, const std::string& display_name, std::string_view step);

// The innermost message of HDF5's error stack (where a failed system call
// shows its errno text), or "" when the stack is empty.
std::string hdf5_error_text();

}  // namespace icecomp
