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
  netcdf_write_failed(display_name, std::string(nc_strerror(status)) + " (" + std::string(step) + ")");
}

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
  return text;
}

}  // namespace icecomp
