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

// Keeps HDF5 from closing its files in an exit handler. HDF5 1.10 leaves a
// file whose close failed (a full disk) half torn down, and its exit handler
// would then crash the process instead of letting it end with the error.
// Takes effect only before HDF5's first use in the process; every file of
// ours is closed explicitly anyway.
void keep_hdf5_out_of_exit();

// The innermost message of the calling thread's HDF5 error stack (where a
// failed system call shows its errno text), or "" when the stack is empty;
// the stack is cleared.
std::string hdf5_error_text();

}  // namespace icecomp
