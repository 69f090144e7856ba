/*
 * Builds small HDF5 files through the HDF5 C API, creating a dataset first and then setting its
 * attributes by name. Ids from the create calls pass through `checked` and the statuses of writes,
 * attributes and scales through `check`, so the first failure ends the build with an exception
 * naming the step. `coordinate` hands back an open dataset because the chart must still attach it
 * as a scale to its value variable. The other ids are closed before the file id, so that closing
 * the file finishes it.
 */
#include "hdf5_fixtures.h"

#include <hdf5.h>
#include <hdf5_hl.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace icecomp::testing {

namespace {

void check(herr_t status, const char* what) {
  if (status < 0) throw std::runtime_error(std::string("HDF5 fixture: ") + what);
}

// HDF5 reports a failed create as a negative id; returning a good one unchanged lets the call sit
// inside an initializer.
hid_t checked(hid_t id, const char* what) {
  if (id < 0) throw std::runtime_error(std::string("HDF5 fixture: ") + what);
  return id;
}

// A coordinate variable of `values`, a dimension scale.
hid_t coordinate(hid_t file, const char* name, const double* values, hsize_t n, const char* units,
                 const char* standard_name) {
  const hid_t space = checked(H5Screate_simple(1, &n, nullptr), "space");
  // The type on disk is fixed as little-endian while the write below names the host's own double,
  // so HDF5 converts where the two differ.
  const hid_t d =
      checked(H5Dcreate2(file, name, H5T_IEEE_F64LE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), name);
  check(H5Dwrite(d, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values), name);
  check(H5DSset_scale(d, name), name);
  check(H5LTset_attribute_string(file, name, "units", units), name);
  check(H5LTset_attribute_string(file, name, "standard_name", standard_name), name);
  H5Sclose(space);
  return d;
}

}  // namespace

void write_chart_with_external_values(const std::string& path, const std::string& values_file) {
  const hid_t file = checked(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT), "create");
  check(H5LTset_attribute_string(file, "/", "Conventions", "CF-1.6"), "Conventions");
  // Both axes hold pixel centres, one degree apart: 89.5 down to 86.5 covers 90..86 N with the
  // northernmost row first, and 0.5 to 15.5 covers 0..16 E.
  const double lat[4] = {89.5, 88.5, 87.5, 86.5};
  double lon[16];
  for (int i = 0; i < 16; ++i) lon[i] = i + 0.5;
  const hid_t dlat = coordinate(file, "lat", lat, 4, "degrees_north", "latitude");
  const hid_t dlon = coordinate(file, "lon", lon, 16, "degrees_east", "longitude");

  const hsize_t dims[2] = {4, 16};
  const hid_t space = checked(H5Screate_simple(2, dims, nullptr), "space");
  const hid_t plist = checked(H5Pcreate(H5P_DATASET_CREATE), "plist");
  // The 64 bytes are 4 rows of 16 one-byte pixels, starting at offset 0. Nothing here writes
  // pixels to `ice`; its values are whatever `values_file` holds.
  check(H5Pset_external(plist, values_file.c_str(), 0, 64), "external");
  const hid_t ice =
      checked(H5Dcreate2(file, "ice", H5T_STD_U8LE, space, H5P_DEFAULT, plist, H5P_DEFAULT), "ice");
  // The last argument is the dimension's index in `dims`: 0 has 4 entries like `lat`, 1 has 16
  // like `lon`.
  check(H5DSattach_scale(ice, dlat, 0), "attach lat");
  check(H5DSattach_scale(ice, dlon, 1), "attach lon");
  check(H5LTset_attribute_string(file, "ice", "units", "%"), "units");
  check(H5LTset_attribute_string(file, "ice", "grid_mapping", "crs"), "grid_mapping");

  const hid_t scalar = checked(H5Screate(H5S_SCALAR), "scalar");
  const hid_t crs =
      checked(H5Dcreate2(file, "crs", H5T_STD_I32LE, scalar, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), "crs");
  const int zero = 0;
  check(H5Dwrite(crs, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, &zero), "crs");
  check(H5LTset_attribute_string(file, "crs", "grid_mapping_name", "latitude_longitude"), "crs");
  check(H5LTset_attribute_string(
            file, "crs", "spatial_ref",
            "GEOGCS[\"WGS 84\",DATUM[\"WGS_1984\",SPHEROID[\"WGS 84\",6378137,298.257223563]],"
            "PRIMEM[\"Greenwich\",0],UNIT[\"degree\",0.0174532925199433]]"),
        "crs");
  H5Dclose(crs);
  H5Sclose(scalar);
  H5Dclose(ice);
  H5Pclose(plist);
  H5Sclose(space);
  H5Dclose(dlat);
  H5Dclose(dlon);
  check(H5Fclose(file), "close");
}

void write_hdf5_two_variables(const std::string& path) {
  const hid_t file = checked(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT), "create");
  const hsize_t dims[2] = {4, 16};
  const hid_t space = checked(H5Screate_simple(2, dims, nullptr), "space");
  for (const auto& [name, value] : {std::pair{"a", 30}, std::pair{"b", 70}}) {
    const std::vector<unsigned char> values(64, static_cast<unsigned char>(value));
    const hid_t d =
        checked(H5Dcreate2(file, name, H5T_STD_U8LE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT), name);
    check(H5Dwrite(d, H5T_NATIVE_UCHAR, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()), name);
    H5Dclose(d);
  }
  H5Sclose(space);
  check(H5Fclose(file), "close");
}

}  // namespace icecomp::testing
