#include "files/interrupts.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "base/fatal_error.h"
#include "base/program_name.h"

namespace icecomp {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

sigset_t interrupt_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kSignals) sigaddset(&set, sig);
  return set;
}

// Recursive, as a commit releases its temporaries while it holds it.
// Never destroyed: the interrupt thread may still use it while the process
// exits.
std::recursive_mutex& commit_mutex() {
  static std::recursive_mutex* m = new std::recursive_mutex;
  return *m;
}

std::atomic<bool> thread_running{false};
// A signal taken from the system and not yet handled.
std::atomic<bool> signal_in_hand{false};
bool a_commit_completed = false;  // under commit_mutex

// The registered temporaries: plain C strings in fixed slots, changed and
// read under commit_mutex.
constexpr int kSlots = 256;
char* temp_slots[kSlots];

void write_stderr(const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    ssize_t n = ::write(2, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

const char* signal_name(int sig) {
  switch (sig) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "SIGQUIT";
  }
}

// Ends the process by `sig` itself, so that the caller sees 128 + N. A
// SIGQUIT leaves no core file: the run was asked to stop, it did not fail.
[[noreturn]] void end_by(int sig) {
  if (sig == SIGQUIT) {
    const struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
  }
  signal(sig, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(sig);
  _exit(128 + sig);
}

void take_interrupts() {
  const sigset_t set = interrupt_set();
  for (;;) {
    int sig = 0;
    if (sigwait(&set, &sig) != 0) continue;
    signal_in_hand = true;
    std::lock_guard lock(commit_mutex());
    bool removed = false;
    for (char*& path : temp_slots) {
      if (path == nullptr) continue;
      ::unlink(path);
      std::free(path);
      path = nullptr;
      removed = true;
    }
    if (!removed && a_commit_completed) {
      // The signal waited for the commit: the outputs are the new ones and
      // the run ends as it would have.
      write_stderr(program_name());
      write_stderr(": ");
      write_stderr(signal_name(sig));
      write_stderr(" came during the commit; it was completed and every output is new\n");
      signal_in_hand = false;
      continue;
    }
    write_stderr(program_name());
    write_stderr(": interrupted by ");
    write_stderr(signal_name(sig));
    write_stderr("; no output file was changed\n");
    end_by(sig);
  }
}

pthread_t taker;

// A thread that a library started before main (at its load) has the
// signals unblocked: the kernel may pick it, and this hands the signal on
// to the thread that takes them.
extern "C" void hand_on(int sig) { pthread_kill(taker, sig); }

}  // namespace

void take_interrupts_in_one_thread() {
  const sigset_t set = interrupt_set();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread thread(take_interrupts);
  taker = thread.native_handle();
  thread.detach();
  struct sigaction sa {};
  sa.sa_handler = hand_on;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : kSignals) sigaction(sig, &sa, nullptr);
  thread_running = true;
}

void end_interrupts() {
  if (!thread_running) return;
  // A signal taken during the commit says so before the process ends; the
  // mutex is then kept locked until the process is gone.
  for (;;) {
    commit_mutex().lock();
    if (!signal_in_hand) return;
    commit_mutex().unlock();
    std::this_thread::yield();
  }
}

commit_hold::commit_hold() : lock_(commit_mutex()) {
  if (thread_running) return;
  const sigset_t set = interrupt_set();
  masked_ = pthread_sigmask(SIG_BLOCK, &set, &old_mask_) == 0;
}

commit_hold::~commit_hold() {
  if (masked_) pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
}

void commit_hold::completed() { a_commit_completed = true; }

creation_hold::creation_hold() : lock_(commit_mutex()) {}

int register_temporary(const std::string& path) {
  char* copy = strdup(path.c_str());
  if (copy == nullptr) throw std::bad_alloc();
  std::lock_guard lock(commit_mutex());
  for (int k = 0; k < kSlots; ++k) {
    if (temp_slots[k] == nullptr) {
      temp_slots[k] = copy;
      return k;
    }
  }
  std::free(copy);
  fail("output set", "More than 256 output files in one run");
}

void release_temporary(int slot) noexcept {
  if (slot < 0 || slot >= kSlots) return;
  std::lock_guard lock(commit_mutex());
  std::free(temp_slots[slot]);
  temp_slots[slot] = nullptr;
}

}  // namespace icecomp
