#include "netcdf/netcdf_errors.h"

#include <hdf5.h>
#include <netcdf.h>

#include "base/fatal_error.h"

namespace icecomp {

void netcdf_write_failed(const std::string& display_name, const std::string& text) {
  throw fatal_error(kExitError, kNetcdfWhere, "Error writing file '" + display_name + "': " + text);
}

void check_nc(int status, const std::string& display_name, std::string_view step) {
  if (status == NC_NOERR) return;
  // Out of memory is an allocation failure, as anywhere else in the run.
  if (status == NC_ENOMEM) {
    throw fatal_error(
        kExitAlloc, kNetcdfWhere,
        "Error writing file '" + display_name + "': " + nc_strerror(status) + " (" + std::string(step) + ")");
  }
  netcdf_write_failed(display_name, std::string(nc_strerror(status)) + " (" + std::string(step) + ")");
}

void keep_hdf5_out_of_exit() { H5dont_atexit(); }

std::string hdf5_error_text() {
  std::string text;
  // Walking upward visits the innermost entry first; it carries the cause.
  H5Ewalk2(
      H5E_DEFAULT, H5E_WALK_UPWARD,
      [](unsigned n, const H5E_error2_t* err, void* out) -> herr_t {
        if (n == 0 && err->desc != nullptr) *static_cast<std::string*>(out) = err->desc;
        return 0;
      },
      &text);
  // Read once: a stack left filled on a thread of its own would outlive the
  // thread (HDF5 keeps one stack per thread).
  H5Eclear2(H5E_DEFAULT);
  // A failed system call's entry holds the time, the temporary file name and
  // buffer addresses as well; its errno text is what the user needs.
  const std::string marker = "error message = '";
  if (const size_t at = text.find(marker); at != std::string::npos) {
    const size_t from = at + marker.size();
    return text.substr(from, text.find('\'', from) - from);
  }
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  return text;
}

}  // namespace icecomp
