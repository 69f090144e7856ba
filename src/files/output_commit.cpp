// The commit of an output set: the old files kept, the renames, and the
// roll-back when one of them fails.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "base/fatal_error.h"
#include "base/fixed_format.h"
#include "files/interrupts.h"
#include "files/output_set.h"

namespace icecomp {

namespace {

// Syncs the file or folder at `path`; a failure ends the run when `checked`.
void sync_path(file_system& fs, const std::string& path, const std::string& name, const std::string& where,
               bool checked = true) {
  const int fd = fs.open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  const int rc = fd < 0 ? -1 : fs.fsync(fd);
  const int err = errno;
  if (fd >= 0) fs.close(fd);
  if (rc != 0 && checked)
    fail(where, "Cannot sync file '" + printable(name) + "' to the disk: " + std::strerror(err));
}

}  // namespace

void output_set::sync_folders(bool checked) {
  std::set<std::string> folders;
  for (const output& out : outputs_) {
    if (!out.target.stream) folders.insert(folder_of(out.target.final_path));
  }
  for (const std::string& f : folders)
    sync_path(fs_, f.empty() ? "." : f, f.empty() ? "." : f, "commit", checked);
}

void output_set::sync_temporaries_and_folders() {
  for (const output& out : outputs_) {
    if (out.target.stream) continue;
    sync_path(fs_, out.temp_path, out.name, out.where);
  }
  sync_folders(true);
}

// Gives each old final file a second name, so that a failed rename can put
// it back; where the file system has no links, the old file is moved aside.
void output_set::keep_old_files() {
  for (output& out : outputs_) {
    if (out.target.stream) continue;
    struct stat st;
    if (fs_.stat(out.target.final_path.c_str(), &st) != 0) continue;
    const char* from = out.target.final_path.c_str();
    if (fs_.link(from, out.backup_path.c_str()) == 0) {
      out.backup_linked = true;
    } else if (fs_.rename(from, out.backup_path.c_str()) == 0) {
      out.moved_aside = true;
    } else {
      roll_back(out, errno);
    }
  }
}

void output_set::roll_back(const output& failed, int err) {
  std::string lost;
  for (output& out : outputs_) {
    const char* final_path = out.target.final_path.c_str();
    bool restored = true;
    if (out.renamed || out.moved_aside) {
      if (out.backup_linked || out.moved_aside) {
        restored = fs_.rename(out.backup_path.c_str(), final_path) == 0;
      } else {
        restored = fs_.unlink(final_path) == 0 || errno == ENOENT;
      }
    } else if (out.backup_linked) {
      fs_.unlink(out.backup_path.c_str());
    }
    if (!restored) {
      lost += "; the old '" + printable(out.name) + "' is kept as '" + printable(out.backup_path) + "'";
    }
    out.renamed = out.moved_aside = out.backup_linked = false;
  }
  abandon();
  const std::string done =
      lost.empty() ? "; every output was left as it was" : lost + ": rename it back to its name";
  fail(failed.where, "Cannot rename the finished output onto '" + printable(failed.name) +
                         "': " + std::strerror(err) + done);
}

void output_set::commit() {
  for (output& out : outputs_) out.file.close();
  // From here to the end a signal waits: the outputs change all together
  // or not at all.
  commit_hold hold;
  if (sync_) sync_temporaries_and_folders();
  keep_old_files();
  auto rename_onto_final = [&](output& out) {
    if (out.target.stream) return;
    if (fs_.rename(out.temp_path.c_str(), out.target.final_path.c_str()) != 0) roll_back(out, errno);
    out.renamed = true;
  };
  for (auto it = std::next(outputs_.begin()); it != outputs_.end(); ++it) rename_onto_final(*it);
  if (!outputs_.empty()) rename_onto_final(outputs_.front());
  for (output& out : outputs_) {
    release_temporary(out.slot);
    out.slot = -1;
  }
  // The renames are done: a failing sync now cannot undo them.
  if (sync_) sync_folders(false);
  for (output& out : outputs_) {
    if (out.backup_linked || out.moved_aside) fs_.unlink(out.backup_path.c_str());
  }
  hold.completed();
  done_ = true;
}

}  // namespace icecomp
