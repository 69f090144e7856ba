/*
 * Gives tests their scratch folders, file snapshots, child processes and small inputs. A child is
 * forked with its output on two pipes, each emptied by a thread of its own; finish reaps the
 * child, joins the threads and only then reads the result. run_icecomp goes through run_program,
 * which starts a background_run and finishes it at once. Folder checks work by taking folder_copy
 * before and after a run and passing both to changes.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace icecomp::testing {

scratch_dir::scratch_dir() {
  std::random_device rd;
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto candidate = base / ("icecomp-test-" + std::to_string(rd()) + std::to_string(rd()));
    // False means the name was already taken, so another is tried; true means this object made the
    // folder and may remove it. Other errors throw, so the loop does not spin on them.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      break;
    }
  }
}

scratch_dir::~scratch_dir() {
  std::error_code ec;
  // Folders made read-only by a test are made writable again to be removed.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ec)) {
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed ASSERT returns from this function only; the calling test goes on unless it checks.
  ASSERT_TRUE(f.good()) << path;
}

std::map<std::string, std::string> folder_copy(const scratch_dir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    // Only regular files are opened, since reading a pipe could block for good. Folders are not
    // descended into, and a link to a file counts as that file.
    files[e.path().filename().string()] = e.is_regular_file() ? read_file(e.path().string()) : "(not a file)";
  }
  return files;
}

std::string changes(const std::map<std::string, std::string>& before,
                    const std::map<std::string, std::string>& after) {
  std::string text;
  for (const auto& [name, bytes] : before) {
    auto it = after.find(name);
    if (it == after.end()) {
      text += name + " is gone\n";
    } else if (it->second != bytes) {
      text += name + " changed\n";
    }
  }
  for (const auto& [name, bytes] : after) {
    if (!before.contains(name)) text += name + " is new\n";
  }
  return text;
}

// A file that cannot be opened reads as an empty string; file_exists tells a missing file from an
// empty one.
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  // Looks at the link itself, so a dangling symbolic link counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

namespace {

// Takes over `fd` and closes it. The loop ends once every write end of the pipe is closed,
// including copies held by the child's own children.
void drain(int fd, std::string* into) {
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    into->append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
}

}  // namespace

// Kept on the heap so that the strings the threads append to stay at one address. Each thread has
// its own string, and nobody else may read them before the joins.
struct background_streams {
  run_result result;
  std::thread out_reader;
  std::thread err_reader;
};

background_run::background_run(const std::string& exe, const std::vector<std::string>& args,
                               const std::string& cwd, const std::function<void()>& before_exec)
    : streams_(std::make_unique<background_streams>()) {
  int out_pipe[2];
  int err_pipe[2];
  // On this and the later early returns pid_ is not positive, so finish hands back the untouched
  // result with status -1.
  if (pipe(out_pipe) != 0) return;
  if (pipe(err_pipe) != 0) {
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    // A clean signal mask, as a shell gives: a run called in-process before
    // may have left signals blocked in this process (the output set blocks
    // them for its commit), and a blocked mask survives exec.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    ::close(err_pipe[0]);
    ::close(err_pipe[1]);
    int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    // Failures in the child show only as exit codes: 126 for the folder, 127 for exec. _exit skips
    // the exit handlers and stream buffers copied from the test process.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    if (before_exec) before_exec();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (pid_ < 0) {
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    return;
  }
  // Both pipes are read at once: reading one to its end first could leave the child blocked on the
  // other when that is full. The parent's write ends are closed by now, or the readers would never
  // see the end.
  streams_->out_reader = std::thread(drain, out_pipe[0], &streams_->result.out);
  streams_->err_reader = std::thread(drain, err_pipe[0], &streams_->result.err);
}

background_run::~background_run() {
  // Destroying a joinable std::thread ends the process, so an unfinished run is waited for here,
  // without a time limit.
  if (pid_ > 0) finish();
}

run_result background_run::finish(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return streams_->result;
  int status = 0;
  // Adding the maximum to the current time would overflow, so waiting without a limit has its own
  // branch.
  if (limit != std::chrono::milliseconds::max()) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  } else {
    waitpid(pid_, &status, 0);
  }
  streams_->out_reader.join();
  streams_->err_reader.join();
  // Marks the child as reaped: a second finish, or the destructor, neither waits nor joins again.
  pid_ = 0;
  run_result& r = streams_->result;
  if (WIFEXITED(status)) {
    r.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // A child killed at the limit gives 128 + 9 = 137.
    r.status = 128 + WTERMSIG(status);
  }
  return r;
}

run_result run_program(const std::string& exe, const std::vector<std::string>& args, const std::string& cwd,
                       const std::function<void()>& before_exec) {
  return background_run(exe, args, cwd, before_exec).finish();
}

const char* icecomp_exe() { return ICECOMP_EXE; }
const char* example_exe() { return ICECOMP_EXAMPLE_EXE; }

run_result run_icecomp(const std::vector<std::string>& args, const std::string& cwd,
                       const std::function<void()>& before_exec) {
  return run_program(icecomp_exe(), args, cwd, before_exec);
}

// Exceptions of other types pass through to the caller.
fatal_error expect_fatal(const std::function<void()>& body) {
  try {
    body();
  } catch (const fatal_error& e) {
    return e;
  }
  ADD_FAILURE() << "expected a fatal error";
  // ADD_FAILURE does not stop the test, so something must still be returned.
  return fatal_error(0, "", "");
}

void lay_empty_inputs(const scratch_dir& dir) {
  write_file(dir.file("ctl_ct.txt"), "");
  write_file(dir.file("mosaic_blended.dat"), "");
  write_file(dir.file("mosaic_blended.src"), "");
}

// The feature test sits in an inner #if because a preprocessor without __has_feature could not
// parse the call, even after a defined() check on the same line.
bool built_with_address_sanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

bool built_with_thread_sanitizer() {
#if defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
  return true;
#endif
#endif
  return false;
}

std::unique_ptr<composite_store> make_store(const composite_period& period, missing_code nodata,
                                            int threads) {
  auto store = std::make_unique<composite_store>();
  store->allocate(period.yy_start, period.yy_end);
  // The pool is needed only for the filling and ends with this function; the store outlives it.
  worker_pool pool(threads);
  store->initialise(nodata, pool);
  return store;
}

std::unique_ptr<source_counts> make_counts() { return std::make_unique<source_counts>(); }

// For 3 columns and 2 rows the record has 12 + 2 * (3 + 2) = 22 bytes. A longer date is cut and a
// shorter one padded with spaces, so the cells always start at byte 12.
std::string make_record(const std::string& date, int ncol, int nrow, const std::vector<int8_t>& cells) {
  std::string rec = date.substr(0, 10);
  rec.resize(10, ' ');
  rec += "\r\n";
  for (int r = 0; r < nrow; ++r) {
    for (int c = 0; c < ncol; ++c) {
      size_t k = static_cast<size_t>(r) * static_cast<size_t>(ncol) + static_cast<size_t>(c);
      // Cells beyond the end of `cells` become -1, so an empty vector gives a record of -1
      // throughout; surplus cells are ignored.
      rec.push_back(k < cells.size() ? static_cast<char>(cells[k]) : static_cast<char>(-1));
    }
    rec += "\r\n";
  }
  return rec;
}

}  // namespace icecomp::testing
