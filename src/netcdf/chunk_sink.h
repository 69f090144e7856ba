// Hands finished month chunks to the per-cell variables of a file that
// libnetcdf has defined and closed, through HDF5's direct chunk write: the
// chunks arrive compressed, so HDF5 only stores them and indexes them.
#pragma once

#include <hdf5.h>

#include <array>
#include <cstdint>
#include <string>

#include "netcdf/chunk_layout.h"

namespace icecomp {

class chunk_sink {
 public:
  // Opens `path` for writing and each per-cell variable, and checks that
  // each is laid out as the chunks are encoded: chunks of one month, and
  // shuffle then deflate when `deflate_level` > 0, no filter otherwise.
  chunk_sink(const std::string& path, const std::string& display_name, int deflate_level);
  chunk_sink(const chunk_sink&) = delete;
  chunk_sink& operator=(const chunk_sink&) = delete;
  ~chunk_sink();  // closes without checking; call close() to check

  // Keeps HDF5's own report of a failure off stderr on the calling thread
  // (the library keeps that setting per thread): the failure's cause goes
  // into the tool's message instead. The constructor does it for its
  // thread; a thread that writes or closes after it calls this first.
  static void quiet_library_reports();

  // Stores the chunk of month `month` (0-based position in the time axis).
  void write(cell_variable v, int64_t month, const uint8_t* data, size_t size);
  // Closes every handle; throws when HDF5 reports a failure.
  void close();

 private:
  [[noreturn]] void failed(const std::string& step) const;
  void check_layout(cell_variable v, int deflate_level) const;
  void release() noexcept;

  std::string display_;
  hid_t file_ = H5I_INVALID_HID;
  std::array<hid_t, kCellVariables> datasets_;
};

}  // namespace icecomp
