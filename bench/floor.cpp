// icecomp-floor: the floor of this machine for the work of one icecomp run,
// and a timer for the run itself. Standard library and POSIX only, apart
// from icecomp's own rule for the number of threads.
//
//   icecomp-floor floor --store BYTES --dir DIR [--chunk BYTES] [--threads N]
//                       [--read LABEL FILE]... [--write LABEL BYTES]...
//       creates a new file in DIR for each --write and reserves its BYTES
//       (untimed, as icecomp does while it prepares), allocates and fills a
//       buffer of BYTES (on N threads, by default as many as icecomp uses:
//       the cores it may run on), reads every byte of each FILE, passes
//       over the buffer once (on N threads as well), writes each file's
//       BYTES with plain large writes (of --chunk bytes, 1 MiB by default),
//       releases the buffer and deletes the files; times every step,
//       summed by LABEL
//   icecomp-floor run [-w DIR]... [-s FILE] -- COMMAND [ARG]...
//       runs COMMAND (its standard output into FILE), reports its process
//       id, wall, user and system time and peak resident memory, and the
//       file events (of any process) in
//       each watched DIR with the time they happened: every creation, open,
//       close and rename onto a name, and the first change of a file after
//       any other event (so a reservation and the first write after it
//       both show, but not every write of a long stretch)
//
// Every result is one line of `key=value` words on standard output, for a
// script to pick up.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "threads/worker_pool.h"

namespace {

// Large enough that the system-call cost vanishes, small enough to stay in
// the cache.
constexpr size_t kChunk = size_t{1} << 20;

// Keeps the compiler from dropping stores into memory that is freed next.
void keep(void* p) { asm volatile("" : : "r"(p) : "memory"); }

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "icecomp-floor: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(2);
}

bool parse_bytes(const char* text, int64_t& out) {
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || v < 0) return false;
  out = v;
  return true;
}

// Seconds and bytes of the steps that share a label, in the order the
// labels first appear.
struct tally {
  std::vector<std::string> labels;
  std::map<std::string, double> seconds;
  std::map<std::string, int64_t> bytes;
  void add(const std::string& label, double s, int64_t n) {
    if (seconds.find(label) == seconds.end()) labels.push_back(label);
    seconds[label] += s;
    bytes[label] += n;
  }
};

int64_t read_file(const std::string& name, std::vector<char>& buffer) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) die("open " + name);
  int64_t total = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      die("read " + name);
    }
    if (n == 0) break;
    total += n;
  }
  ::close(fd);
  return total;
}

// A new output file with its room reserved, as icecomp reserves its
// temporaries: without it the floor's writes would pay for the file
// system's block allocation, which the run's writes do not.
int create_reserved(const std::string& name, int64_t bytes) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) die("open " + name);
  if (bytes > 0) (void)::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, bytes);  // where the file system can
  return fd;
}

void write_file(int fd, const std::string& name, int64_t bytes, const std::vector<char>& buffer) {
  int64_t left = bytes;
  while (left > 0) {
    const size_t want =
        left < static_cast<int64_t>(buffer.size()) ? static_cast<size_t>(left) : buffer.size();
    const ssize_t n = ::write(fd, buffer.data(), want);
    if (n < 0) {
      if (errno == EINTR) continue;
      die("write " + name);
    }
    left -= n;
  }
  if (::close(fd) != 0) die("close " + name);
}

// Runs fn(begin, end) on `threads` threads over equal parts of [0, words).
template <class Fn>
void in_parts(size_t words, int threads, Fn fn) {
  std::vector<std::thread> team;
  for (int t = 1; t < threads; ++t)
    team.emplace_back(fn, words * size_t(t) / size_t(threads), words * size_t(t + 1) / size_t(threads));
  fn(size_t{0}, words / size_t(threads));
  for (std::thread& member : team) member.join();
}

// The unavoidable work of a run, in the run's order and in one process, so
// that it meets memory and the page cache as the run does: allocate and
// fill the store, read the inputs, pass over the store once, write the
// outputs (all kept until the end), release the store.
int floor_run(int argc, char** argv) {
  int64_t store = 0;
  int64_t chunk = static_cast<int64_t>(kChunk);
  int64_t threads = icecomp::default_thread_count();
  std::string dir = ".";
  std::vector<std::pair<std::string, std::string>> reads;
  std::vector<std::pair<std::string, int64_t>> writes;
  for (int k = 0; k < argc; ++k) {
    const std::string a = argv[k];
    int64_t n = 0;
    if (a == "--store" && k + 1 < argc && parse_bytes(argv[k + 1], store)) {
      ++k;
    } else if (a == "--chunk" && k + 1 < argc && parse_bytes(argv[k + 1], chunk) && chunk > 0) {
      ++k;
    } else if (a == "--threads" && k + 1 < argc && parse_bytes(argv[k + 1], threads) && threads > 0 &&
               threads <= 256) {
      ++k;
    } else if (a == "--dir" && k + 1 < argc) {
      dir = argv[++k];
    } else if (a == "--read" && k + 2 < argc) {
      reads.emplace_back(argv[k + 1], argv[k + 2]);
      k += 2;
    } else if (a == "--write" && k + 2 < argc && parse_bytes(argv[k + 2], n)) {
      writes.emplace_back(argv[k + 1], n);
      k += 2;
    } else {
      std::fprintf(stderr, "icecomp-floor: bad argument '%s'\n", a.c_str());
      return 2;
    }
  }
  std::vector<char> buffer(static_cast<size_t>(chunk), 'x');  // not all zeros, in case zero pages are special
  tally in, out;
  const size_t words = static_cast<size_t>(store) / sizeof(uint64_t);
  std::vector<std::string> written;
  std::vector<int> descriptors;
  for (const auto& [label, n] : writes) {
    written.push_back(dir + "/icecomp-floor-" + std::to_string(written.size()) + ".tmp");
    descriptors.push_back(create_reserved(written.back(), n));
  }

  double t = now();
  auto lap = [&t] {
    const double t0 = t;
    t = now();
    return t - t0;
  };
  auto* p = static_cast<uint64_t*>(std::malloc(words * sizeof(uint64_t)));
  if (p == nullptr && words > 0) die("malloc");
  // An 8-byte pattern like an empty store element, so the fill is neither
  // a byte-wise memset nor left to zero pages. The threads share it out as
  // icecomp does, so the system hands over the pages on several cores.
  const uint64_t pattern = 0x0000'7a00'6e00'0000ULL;
  in_parts(words, static_cast<int>(threads), [p, pattern](size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) p[k] = pattern;
  });
  keep(p);
  const double fill = lap();
  for (const auto& [label, name] : reads) {
    const int64_t n = read_file(name, buffer);
    in.add(label, lap(), n);
  }
  in_parts(words, static_cast<int>(threads), [p](size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) p[k] ^= k;
  });
  keep(p);
  const double pass = lap();
  for (size_t k = 0; k < writes.size(); ++k) {
    write_file(descriptors[k], written[k], writes[k].second, buffer);
    out.add(writes[k].first, lap(), writes[k].second);
  }
  uint64_t check = 0;
  for (size_t k = 0; k < words; k += 4096) check += p[k];
  lap();
  std::free(p);
  const double release = lap();
  for (const std::string& name : written) ::unlink(name.c_str());

  std::printf("floor store=%lld threads=%lld fill=%.6f pass=%.6f release=%.6f", static_cast<long long>(store),
              static_cast<long long>(threads), fill, pass, release);
  for (const std::string& l : in.labels)
    std::printf(" %s=%.6f %s_bytes=%lld", l.c_str(), in.seconds[l], l.c_str(),
                static_cast<long long>(in.bytes[l]));
  for (const std::string& l : out.labels)
    std::printf(" %s=%.6f %s_bytes=%lld", l.c_str(), out.seconds[l], l.c_str(),
                static_cast<long long>(out.bytes[l]));
  std::printf(" check=%llu\n", static_cast<unsigned long long>(check));
  return 0;
}

double tick_seconds(unsigned long long ticks) {
  static const double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
  return static_cast<double>(ticks) / hz;
}

// User and system time of a running process so far, from /proc (clock-tick
// resolution); both -1 when it cannot be read.
void cpu_so_far(pid_t pid, double& user, double& sys) {
  user = sys = -1;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) return;
  char line[1024];
  const bool ok = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  if (!ok) return;
  // The command name may hold blanks; the fields after it are plain.
  const char* rest = std::strrchr(line, ')');
  if (rest == nullptr) return;
  unsigned long long ut = 0, st = 0;
  if (std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &ut, &st) == 2) {
    user = tick_seconds(ut);
    sys = tick_seconds(st);
  }
}

int run_command(int argc, char** argv) {
  std::vector<std::string> dirs;
  const char* child_stdout = nullptr;
  int k = 0;
  for (; k < argc; ++k) {
    const std::string a = argv[k];
    if (a == "--") {
      ++k;
      break;
    }
    if (a == "-w" && k + 1 < argc) {
      dirs.push_back(argv[++k]);
      continue;
    }
    if (a == "-s" && k + 1 < argc) {
      child_stdout = argv[++k];
      continue;
    }
    std::fprintf(stderr, "icecomp-floor: unknown argument '%s'\n", a.c_str());
    return 2;
  }
  if (k >= argc) {
    std::fprintf(stderr, "icecomp-floor: run needs a command after --\n");
    return 2;
  }
  char** command = argv + k;

  // The watches exist before the command starts, so no open is missed.
  const int in = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (in < 0) die("inotify_init1");
  std::map<int, std::string> watch_dir;
  for (const std::string& d : dirs) {
    const int wd = inotify_add_watch(
        in, d.c_str(), IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_MODIFY | IN_CREATE | IN_MOVED_TO);
    if (wd < 0) die("inotify_add_watch " + d);
    watch_dir[wd] = d;
  }

  std::fflush(stdout);
  const double t0 = now();
  const pid_t pid = fork();
  if (pid < 0) die("fork");
  if (pid == 0) {
    if (child_stdout != nullptr) {
      const int fd = ::open(child_stdout, O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(127);
      if (fd != STDOUT_FILENO) ::close(fd);
    }
    execvp(command[0], command);
    std::fprintf(stderr, "icecomp-floor: cannot run '%s': %s\n", command[0], std::strerror(errno));
    _exit(127);
  }
  // A descriptor that becomes readable when the child ends, so the wall
  // time stops then and not at the next timeout.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));

  std::vector<std::string> events;
  // A change is reported only when the event before it was not a change of
  // the same file: a file written in many pieces gives one line per stretch.
  int last_wd = -1;
  std::string last_name;
  bool last_was_modify = false;
  alignas(inotify_event) char buffer[64 * 1024];
  auto drain = [&] {
    for (;;) {
      const ssize_t n = ::read(in, buffer, sizeof buffer);
      if (n <= 0) return;
      const double t = now() - t0;
      double user = 0, sys = 0;
      cpu_so_far(pid, user, sys);
      for (ssize_t off = 0; off < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + off);
        off += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        const std::string name = e->len > 0 ? e->name : "";
        const bool modify = (e->mask & IN_MODIFY) != 0;
        const bool same_file = e->wd == last_wd && name == last_name;
        if (modify && last_was_modify && same_file) continue;
        last_wd = e->wd;
        last_name = name;
        last_was_modify = modify;
        const char* what = (e->mask & IN_Q_OVERFLOW) ? "overflow"
                           : (e->mask & IN_OPEN)     ? "open"
                           : (e->mask & IN_CREATE)   ? "create"
                           : (e->mask & IN_MOVED_TO) ? "moved_to"
                           : modify                  ? "modify"
                                                     : "close";
        char line[600];
        std::snprintf(line, sizeof line, "event t=%.6f what=%s user=%.2f sys=%.2f dir=%s name=%s", t, what,
                      user, sys, watch_dir[e->wd].c_str(), name.c_str());
        events.emplace_back(line);
      }
    }
  };

  int status = 0;
  rusage usage{};
  double t1 = 0;
  for (;;) {
    pollfd fds[2] = {{in, POLLIN, 0}, {pidfd, POLLIN, 0}};
    const int nfds = pidfd >= 0 ? 2 : 1;
    // Without a process descriptor, look for the end every millisecond.
    const int r = ::poll(fds, nfds, pidfd >= 0 ? -1 : 1);
    if (r < 0 && errno != EINTR) die("poll");
    drain();
    const pid_t w = wait4(pid, &status, WNOHANG, &usage);
    if (w == pid) {
      t1 = now();
      break;
    }
    if (w < 0 && errno != EINTR) die("wait4");
  }
  drain();
  for (const std::string& e : events) std::printf("%s\n", e.c_str());

  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  auto secs = [](const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
  };
  // ru_maxrss is in KiB on Linux.
  std::printf("run status=%d pid=%d wall=%.6f user=%.6f sys=%.6f maxrss_kib=%ld\n", code,
              static_cast<int>(pid), t1 - t0, secs(usage.ru_utime), secs(usage.ru_stime), usage.ru_maxrss);
  return code;
}

int usage() {
  std::fputs(
      "usage: icecomp-floor floor --store BYTES --dir DIR [--chunk BYTES] [--threads N]\n"
      "                           [--read LABEL FILE]... [--write LABEL BYTES]...\n"
      "       icecomp-floor run [-w DIR]... [-s FILE] -- COMMAND [ARG]...\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string verb = argv[1];
  if (verb == "floor") return floor_run(argc - 2, argv + 2);
  if (verb == "run") return run_command(argc - 2, argv + 2);
  return usage();
}
