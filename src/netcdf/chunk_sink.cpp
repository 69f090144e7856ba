/*
 * Stores chunks that are already encoded, passing by HDF5's own filters. The constructor opens the
 * file and its variables and compares their layout with the encoding, write places one month of
 * one variable, and close gives the handles back and reports failures. A handle that is not open
 * holds H5I_INVALID_HID, which lets release and close run in any state.
 */
#include "netcdf/chunk_sink.h"

#include <vector>

#include "netcdf/netcdf_errors.h"

namespace icecomp {

chunk_sink::chunk_sink(const std::string& path, const std::string& display_name, int deflate_level)
    : display_(display_name) {
  // Marks the handles as not open before anything can fail, so release closes just those that were
  // opened.
  datasets_.fill(H5I_INVALID_HID);
  quiet_library_reports();
  file_ = H5Fopen(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
  if (file_ < 0) failed("opening the file for its chunks");
  for (int k = 0; k < kCellVariables; ++k) {
    datasets_[static_cast<size_t>(k)] =
        H5Dopen2(file_, kCellVariableNames[static_cast<size_t>(k)], H5P_DEFAULT);
    if (datasets_[static_cast<size_t>(k)] < 0) {
      release();
      failed(std::string("opening variable ") + kCellVariableNames[static_cast<size_t>(k)]);
    }
  }
  try {
    for (int k = 0; k < kCellVariables; ++k) check_layout(static_cast<cell_variable>(k), deflate_level);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the handles are
    // closed here.
    release();
    throw;
  }
}

chunk_sink::~chunk_sink() { release(); }

void chunk_sink::quiet_library_reports() { H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr); }

void chunk_sink::release() noexcept {
  for (hid_t& d : datasets_) {
    if (d >= 0) H5Dclose(d);
    d = H5I_INVALID_HID;
  }
  if (file_ >= 0) H5Fclose(file_);
  file_ = H5I_INVALID_HID;
}

void chunk_sink::failed(const std::string& step) const {
  const std::string cause = hdf5_error_text();
  netcdf_write_failed(display_, (cause.empty() ? std::string("HDF5 error") : cause) + " (" + step + ")");
}

void chunk_sink::check_layout(cell_variable v, int deflate_level) const {
  const hid_t dset = datasets_[static_cast<size_t>(v)];
  const std::string name = kCellVariableNames[static_cast<size_t>(v)];
  const hid_t dcpl = H5Dget_create_plist(dset);
  if (dcpl < 0) failed("reading the layout of " + name);
  hsize_t chunk[3] = {0, 0, 0};
  // H5Pget_chunk returns the number of dimensions, so a result of 3 also confirms the variable's
  // rank.
  const bool chunked = H5Pget_layout(dcpl) == H5D_CHUNKED && H5Pget_chunk(dcpl, 3, chunk) == 3 &&
                       chunk[0] == 1 && chunk[1] == kRows && chunk[2] == kCols;
  std::vector<H5Z_filter_t> filters;
  const int n = H5Pget_nfilters(dcpl);
  for (int i = 0; i < n; ++i) {
    unsigned flags = 0;
    size_t nvalues = 0;
    // The filters are collected in the order HDF5 applies them, since the comparison below depends
    // on order. Just the identifier is wanted, hence the null arguments.
    filters.push_back(
        H5Pget_filter2(dcpl, static_cast<unsigned>(i), &flags, &nvalues, nullptr, 0, nullptr, nullptr));
  }
  H5Pclose(dcpl);
  // HDF5's shuffle of 1-byte elements leaves them as they are, so a byte
  // variable may carry it or not.
  std::vector<H5Z_filter_t> expected;
  if (deflate_level > 0) {
    if (element_bytes(v) > 1 || (!filters.empty() && filters.front() == H5Z_FILTER_SHUFFLE)) {
      expected.push_back(H5Z_FILTER_SHUFFLE);
    }
    expected.push_back(H5Z_FILTER_DEFLATE);
  }
  const hid_t type = H5Dget_type(dset);
  const bool type_ok = type >= 0 && H5Tget_size(type) == element_bytes(v) &&
                       (element_bytes(v) == 1 || H5Tget_order(type) == H5T_ORDER_LE);
  if (type >= 0) H5Tclose(type);
  // HDF5 does not examine the bytes of a direct chunk write, so a mismatch would otherwise show
  // only when the file is read.
  if (!chunked || filters != expected || !type_ok) {
    netcdf_write_failed(display_, "variable " + name + " is not laid out as its chunks are encoded");
  }
}

void chunk_sink::write(cell_variable v, int64_t month, const uint8_t* data, size_t size) {
  // The offset counts elements, not chunks; the two agree here because a chunk is one month long.
  const hsize_t offset[3] = {static_cast<hsize_t>(month), 0, 0};
  // The 0 is the filter mask: it tells readers that no filter of the variable was skipped.
  if (H5Dwrite_chunk(datasets_[static_cast<size_t>(v)], H5P_DEFAULT, 0, offset, size, data) < 0) {
    failed(std::string("writing month ") + std::to_string(month + 1) + " of " +
           kCellVariableNames[static_cast<size_t>(v)]);
  }
}

void chunk_sink::close() {
  bool ok = true;
  for (hid_t& d : datasets_) {
    // Goes on after a failure so that no handle stays open, and throws at the end with all of them
    // reset, which leaves the destructor nothing to close.
    if (d >= 0 && H5Dclose(d) < 0) ok = false;
    d = H5I_INVALID_HID;
  }
  if (file_ >= 0 && H5Fclose(file_) < 0) ok = false;
  file_ = H5I_INVALID_HID;
  if (!ok) failed("closing the file");
}

}  // namespace icecomp
