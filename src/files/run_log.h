// The run log (params.txt): the settings, the control entries, the grid
// counts and the statistics, one line each ending in CR LF. A run without a
// run log has a log that drops every line.
#pragma once

#include <string_view>

#include "files/files.h"

namespace icecomp {

class run_log {
 public:
  // A log that keeps nothing.
  run_log() = default;
  // A log written to `file`, which stays owned by the output set.
  explicit run_log(out_file& file) : file_(&file) {}

  bool on() const { return file_ != nullptr; }
  // Appends one line and its CR LF (buffered in the file).
  void line(std::string_view text) {
    if (file_ == nullptr) return;
    file_->append_buffered(text);
    file_->append_buffered("\r\n");
  }

 private:
  out_file* file_ = nullptr;
};

}  // namespace icecomp
