/*
 * Walks an HDF5 file's links, then its objects, and stops at the first that points outside the
 * file. Both visitors write their finding through the untyped data pointer into one string, which
 * stays empty when nothing turns up.
 */
#include "geodata/hdf5_references.h"

#include <hdf5.h>

#include <vector>

namespace icecomp::geodata {

namespace {

herr_t visit_link(hid_t, const char* name, const H5L_info_t* info, void* data) {
  if (info->type == H5L_TYPE_HARD || info->type == H5L_TYPE_SOFT) return 0;
  *static_cast<std::string*>(data) = std::string("link /") + name + " leads into another file";
  // A positive return ends the walk at once, so the first finding is kept.
  return 1;
}

herr_t visit_object(hid_t file, const char* name, const H5O_info_t* info, void* data) {
  if (info->type != H5O_TYPE_DATASET) return 0;
  std::string& found = *static_cast<std::string*>(data);
  const hid_t dataset = H5Dopen2(file, name, H5P_DEFAULT);
  // A variable that does not open is read by no one.
  if (dataset < 0) return 0;
  const hid_t plist = H5Dget_create_plist(dataset);
  if (plist >= 0) {
    if (H5Pget_external_count(plist) > 0) {
      std::vector<char> other(4096, '\0');
      off_t offset = 0;
      hsize_t size = 0;
      // HDF5 does not terminate a name that fills the space given; offering 4095 of the 4096
      // zeroed bytes keeps a final zero.
      if (H5Pget_external(plist, 0, other.size() - 1, other.data(), &offset, &size) < 0) other[0] = '\0';
      found = std::string("variable /") + name + " takes its values from " +
              (other[0] != '\0' ? std::string(other.data()) : std::string("another file"));
    } else if (H5Pget_layout(plist) == H5D_VIRTUAL) {
      found = std::string("variable /") + name + " is mapped onto other files";
    }
    H5Pclose(plist);
  }
  H5Dclose(dataset);
  return found.empty() ? 0 : 1;
}

}  // namespace

std::string hdf5_reference(const std::string& path) {
  // HDF5 would print its error stack for a file that is not its own.
  H5E_auto2_t report = nullptr;
  void* report_data = nullptr;
  H5Eget_auto2(H5E_DEFAULT, &report, &report_data);
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  std::string found;
  if (H5Fis_hdf5(path.c_str()) > 0) {
    const hid_t file = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    if (file >= 0) {
      H5Lvisit(file, H5_INDEX_NAME, H5_ITER_NATIVE, visit_link, &found);
      // Runs only while the string is empty, because visit_object takes any text in it as its own
      // finding and stops.
      if (found.empty()) H5Ovisit2(file, H5_INDEX_NAME, H5_ITER_NATIVE, visit_object, &found, H5O_INFO_BASIC);
      H5Fclose(file);
    }
  }
  // The handler is process state, so the caller's is put back whether or not the file opened.
  H5Eset_auto2(H5E_DEFAULT, report, report_data);
  return found;
}

}  // namespace icecomp::geodata
