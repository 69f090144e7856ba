/*
 * Each output is written to a temporary beside its final path, and the temporaries are moved into
 * place together at the end. Registering an output settles its final path, rejects clashes and
 * enters the temporary's path in a process-wide table. Committing renames and clears the entry,
 * while abandoning, or a signal handler that reads the same table, unlinks what is still entered.
 * An output's slot of 0 or more therefore means that its temporary still has to be removed or
 * renamed.
 */
#include "base/output_set.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/fatal_error.h"
#include "base/fixed_format.h"

namespace icecomp {

namespace {

// The temporaries of the live output sets, for the signal handlers: plain
// C strings in fixed slots, so that a handler only reads atomics and calls
// unlink.
constexpr int kSlots = 256;
std::atomic<char*> temp_slots[kSlots];

// The compare-exchange claims a null slot in one step, so two threads cannot get the same one. The
// table owns the copied path until release_slot frees it.
int take_slot(const std::string& path) {
  char* copy = strdup(path.c_str());
  if (copy == nullptr) throw std::bad_alloc();
  for (int k = 0; k < kSlots; ++k) {
    char* expected = nullptr;
    if (temp_slots[k].compare_exchange_strong(expected, copy)) return k;
  }
  std::free(copy);
  fail("output set", "More than 256 output files in one run");
}

void release_slot(int slot) {
  if (slot < 0) return;
  std::free(temp_slots[slot].exchange(nullptr));
}

void write_stderr(const char* text) {
  size_t left = std::strlen(text);
  // A write may take only part of the text, so the loop goes on with the rest; on an error it
  // gives up.
  while (left > 0) {
    ssize_t n = ::write(2, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

extern "C" void on_interrupt(int sig) {
  bool removed = false;
  for (auto& slot : temp_slots) {
    if (char* path = slot.load()) {
      ::unlink(path);
      removed = true;
    }
  }
  const char* name = sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "SIGHUP";
  write_stderr("icecomp: interrupted by ");
  write_stderr(name);
  // With no temporary left the last run had committed its outputs whole
  // (the signal waited for the renames).
  write_stderr(removed ? "; no output file was changed\n" : "\n");
  // The signal stays blocked while its handler runs, so the raised one is delivered on return and
  // the default action ends the process.
  signal(sig, SIG_DFL);
  raise(sig);
}

// Keeps the slash, so that a file name can be appended directly: "out/a.nc" gives "out/", and
// "a.nc" gives "".
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

std::atomic<uint32_t> temp_counter{0};

}  // namespace

output_set::~output_set() {
  if (!done_) abandon();
}

output_set::output& output_set::add(const std::string& name, std::string where) {
  // A final name that is a link to a regular file is written where the link
  // points, so that the link stays.
  std::string final_path = name;
  struct stat st;
  // A link that dangles, or leads to something other than a regular file, keeps its own name as
  // the final path.
  if (lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && fs_.stat(name.c_str(), &st) == 0 &&
      S_ISREG(st.st_mode)) {
    if (char* real = realpath(name.c_str(), nullptr)) {
      final_path = real;
      std::free(real);
    }
  }

  // The stat below refills st for the final path; its fields may be used further down only when
  // exists is true.
  bool exists = false;
  if (fs_.stat(final_path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) fail(where, open_error_message(EISDIR, name));
    // A file the user has made read-only is not to be replaced.
    if (::access(final_path.c_str(), W_OK) != 0 && errno == EACCES)
      fail(where, open_error_message(EACCES, name));
    exists = true;
  }
  for (const output& other : outputs_) {
    // Equal paths catch a file that does not exist yet; device and inode catch two spellings or
    // hard links of one that does.
    if (other.final_path == final_path ||
        (exists && other.exists && other.dev == st.st_dev && other.ino == st.st_ino)) {
      fail(where, "File '" + printable(name) + "' is named twice as an output of this run");
    }
  }

  output& out = outputs_.emplace_back();
  out.name = name;
  out.final_path = final_path;
  out.where = std::move(where);
  out.exists = exists;
  if (exists) {
    // Drops the file type and keeps the permission bits: 0100644 becomes 0644.
    out.mode = st.st_mode & 07777;
    out.dev = st.st_dev;
    out.ino = st.st_ino;
  }
  // The process id separates concurrent runs and the counter the outputs of one run; the same
  // folder keeps the later rename within one file system.
  out.temp_path = folder_of(final_path) + ".icecomp-" + std::to_string(::getpid()) + "-" +
                  std::to_string(temp_counter.fetch_add(1)) + ".tmp";
  // Entered before the file is created, so that an interrupt just after creation already finds the
  // path.
  out.slot = take_slot(out.temp_path);
  return out;
}

void output_set::open_temporary(output& out) {
  out.file.open(out.temp_path, out.name, out.where, fs_);
  // The finished file keeps the rights of the one it replaces.
  if (out.exists) fchmod(out.file.fd(), out.mode);
}

out_file& output_set::create(const std::string& name, std::string where, int64_t reserve_bytes) {
  output& out = add(name, std::move(where));
  open_temporary(out);
  // A file system that cannot reserve is accepted; another error, such as a full disk, ends the
  // run before any data is written.
  if (reserve_bytes > 0 && fs_.reserve(out.file.fd(), reserve_bytes) != 0 && errno != EOPNOTSUPP) {
    fail(out.where, "Error writing file '" + printable(out.name) + "': " + std::strerror(errno));
  }
  return out.file;
}

std::string output_set::create_path(const std::string& name, std::string where) {
  output& out = add(name, std::move(where));
  open_temporary(out);
  out.file.close();
  return out.temp_path;
}

void output_set::require_not_input(const std::string& input, const std::string& role) const {
  struct stat st;
  if (fs_.stat(input.c_str(), &st) != 0) return;
  for (const output& out : outputs_) {
    if (out.exists && out.dev == st.st_dev && out.ino == st.st_ino) {
      fail(out.where, "Output file '" + printable(out.name) + "' is also an input of this run (" + role +
                          " '" + printable(input) + "'); give the output another name");
    }
  }
}

void output_set::close(out_file& file) { file.close(); }

void output_set::commit() {
  // Closing comes before the first rename, so a failed close leaves every final name untouched.
  for (output& out : outputs_) out.file.close();
  // A signal waits until every rename is done: the outputs change all
  // together or not at all.
  sigset_t block;
  sigset_t before;
  sigemptyset(&block);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&block, sig);
  pthread_sigmask(SIG_BLOCK, &block, &before);
  // The destructor restores the mask also when a failed rename throws; a pending signal is
  // delivered then.
  struct restore_mask {
    const sigset_t& mask;
    ~restore_mask() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
  } restore{before};

  auto rename_onto_final = [&](output& out) {
    if (fs_.rename(out.temp_path.c_str(), out.final_path.c_str()) != 0) {
      fail(out.where,
           "Cannot rename the finished output onto '" + printable(out.name) + "': " + std::strerror(errno));
    }
    // The temporary's name is gone after the rename; slot -1 makes abandon skip this output if a
    // later rename fails.
    release_slot(out.slot);
    out.slot = -1;
  };
  // Outputs A, B, C are renamed in the order B, C, A, so A appears only after the others have
  // succeeded.
  for (auto it = std::next(outputs_.begin()); it != outputs_.end(); ++it) rename_onto_final(*it);
  if (!outputs_.empty()) rename_onto_final(outputs_.front());
  done_ = true;
}

// A failed close is swallowed so that the remaining temporaries are still removed.
void output_set::abandon() noexcept {
  for (output& out : outputs_) {
    try {
      out.file.close();
    } catch (const fatal_error&) {
    }
    if (out.slot >= 0) {
      fs_.unlink(out.temp_path.c_str());
      release_slot(out.slot);
      out.slot = -1;
    }
  }
  done_ = true;
}

void output_set::remove_temporaries_on_signals() {
  struct sigaction sa {};
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

}  // namespace icecomp
