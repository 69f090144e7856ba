#include "files/output_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "base/fatal_error.h"
#include "base/fixed_format.h"
#include "files/interrupts.h"

namespace icecomp {

namespace {

std::atomic<uint32_t> name_counter{0};

// ".icecomp-<pid>-<n>" in `folder`, n counting the outputs in the order
// they are created: the process id lets the next run in the folder tell a
// leftover of an ended run from a live one's file.
std::string own_name(const std::string& folder, uint32_t n, const char* ending) {
  return folder + ".icecomp-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ending;
}

}  // namespace

output_set::~output_set() {
  if (!done_) abandon();
}

leftover_report output_set::lock_folders(const std::vector<std::string>& names) {
  exclusive_ = true;
  locks_.lock_folders_of(names);
  return locks_.take_report();
}

output_set::output& output_set::add(const std::string& name, std::string where) {
  if (name.empty()) fail(where, "The output file name is empty; give a file name");
  output_target target = resolve_output(name, where, fs_);
  // The folder the temporary goes to, also where a link leads elsewhere.
  if (exclusive_ && !target.stream) locks_.lock_folders_of({target.final_path});
  for (const output& other : outputs_) {
    if (other.target.same_file(target)) {
      fail(where, "File '" + printable(name) + "' is named twice as an output of this run");
    }
  }
  output& out = outputs_.emplace_back();
  out.name = name;
  out.target = std::move(target);
  out.where = std::move(where);
  if (!out.target.stream) {
    const std::string folder = folder_of(out.target.final_path);
    const uint32_t n = name_counter.fetch_add(1);
    out.temp_path = own_name(folder, n, ".tmp");
    out.backup_path = own_name(folder, n, ".old");
    out.slot = register_temporary(out.temp_path);
  }
  return out;
}

void output_set::open_temporary(output& out) {
  if (out.target.stream) {
    out.file.open(out.target.final_path, out.name, out.where, fs_, 0);
    return;
  }
  // Created new and never through a link: the name is easy to guess. The
  // name is registered first, and a signal that comes meanwhile waits for
  // the file, so that it removes it rather than a name not yet there.
  {
    creation_hold hold;
    out.file.open(out.temp_path, out.name, out.where, fs_, O_CREAT | O_EXCL | O_NOFOLLOW);
  }
  // The finished file keeps the rights of the one it replaces.
  if (out.target.exists) fchmod(out.file.fd(), out.target.mode);
}

out_file& output_set::create(const std::string& name, std::string where, int64_t reserve_bytes) {
  output& out = add(name, std::move(where));
  open_temporary(out);
  if (reserve_bytes > 0 && !out.target.stream && fs_.reserve(out.file.fd(), reserve_bytes) != 0 &&
      errno != EOPNOTSUPP) {
    fail(out.where, "Error writing file '" + printable(out.name) + "': " + std::strerror(errno));
  }
  return out.file;
}

std::string output_set::create_path(const std::string& name, std::string where) {
  output& out = add(name, std::move(where));
  if (out.target.stream) {
    fail(out.where, "File '" + printable(name) +
                        "' is a device or a pipe, which this file cannot be written to; give a file name");
  }
  open_temporary(out);
  out.file.close();
  return out.temp_path;
}

void output_set::require_not_input(const std::string& input, const std::string& role) const {
  struct stat st;
  if (fs_.stat(input.c_str(), &st) != 0) return;
  for (const output& out : outputs_) {
    if (out.target.is(st)) {
      fail(out.where, "Output file '" + printable(out.name) + "' is also an input of this run (" + role +
                          " '" + printable(input) + "'); give the output another name");
    }
  }
}

namespace {

// The files a name that GDAL opens may read besides the name itself: the
// file in GDAL's syntax for a part of a file (NETCDF:"file":var, GTIFF_DIR:1:file,
// GPKG:file:table: any text between colons, or between quotes) and the
// archive or compressed file under a /vsi prefix (/vsizip/a.zip/b.shp,
// /vsigzip/a.tif.gz: each leading part of the path after the prefix).
std::vector<std::string> files_named_in(const std::string& name) {
  std::vector<std::string> out;
  std::vector<size_t> starts = {0}, ends = {name.size()};
  for (size_t k = 0; k < name.size(); ++k) {
    if (name[k] == ':' || name[k] == '"') {
      starts.push_back(k + 1);
      ends.push_back(k);
    }
  }
  for (size_t b : starts)
    for (size_t e : ends)
      if (e > b && !(b == 0 && e == name.size())) out.push_back(name.substr(b, e - b));
  if (name.rfind("/vsi", 0) == 0) {
    const size_t prefix_end = name.find('/', 1);
    for (size_t slash = name.find('/', prefix_end + 1); prefix_end != std::string::npos;
         slash = name.find('/', slash + 1)) {
      out.push_back(name.substr(prefix_end + 1, slash == std::string::npos ? slash : slash - prefix_end - 1));
      if (slash == std::string::npos) break;
    }
  }
  return out;
}

}  // namespace

void output_set::require_not_inside(const std::string& input, const std::string& role) const {
  require_not_input(input, role);
  for (const std::string& file : files_named_in(input)) require_not_input(file, role);
}

void output_set::close(out_file& file) { file.close(); }

void output_set::abandon() noexcept {
  for (output& out : outputs_) {
    try {
      out.file.close();
    } catch (const fatal_error&) {
    }
    if (out.slot >= 0) {
      fs_.unlink(out.temp_path.c_str());
      release_temporary(out.slot);
      out.slot = -1;
    }
  }
  done_ = true;
}

}  // namespace icecomp
