#include "base/output_set.h"

#include "base/fatal_error.h"

namespace icecomp {

out_file& output_set::create(const std::string& name, std::string where) {
  out_file& file = files_.emplace_back();
  file.open(name, std::move(where), fs_);
  return file;
}

void output_set::close(out_file& file) { file.close(); }

void output_set::close_all() {
  for (out_file& file : files_) file.close();
}

void output_set::abandon() noexcept {
  for (out_file& file : files_) {
    try {
      file.close();
    } catch (const fatal_error&) {
    }
  }
}

}  // namespace icecomp
