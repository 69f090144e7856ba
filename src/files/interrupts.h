// Interrupts (SIGINT, SIGTERM, SIGHUP, SIGQUIT) and the commit of the
// outputs. A program's main blocks the four signals before it starts any
// thread, so that every thread inherits the mask and none runs a handler;
// one thread of its own waits for them. A signal taken before a commit
// removes the temporaries of every live output set and ends the process by
// the same signal (status 128 + N): no output file changed. A commit holds
// that thread off while it renames: a signal that arrives during it waits
// until every output is in place, and the run then ends as a complete run
// (status 0), saying on stderr that the signal came during the commit.
#pragma once

#include <signal.h>

#include <mutex>
#include <string>

namespace icecomp {

// Blocks the four signals in the calling thread and starts the thread that
// takes them. Call once, first thing in main, before any other thread.
void take_interrupts_in_one_thread();

// Called by main as the process ends: a signal being handled finishes its
// line first, and none is handled afterwards.
void end_interrupts();

// Held for the whole commit of an output set. Where no interrupt thread
// runs (a library caller), it also blocks the four signals in the calling
// thread and restores its mask when it ends.
class commit_hold {
 public:
  commit_hold();
  ~commit_hold();
  commit_hold(const commit_hold&) = delete;
  commit_hold& operator=(const commit_hold&) = delete;
  // The commit renamed every output: a signal taken from now on only says so.
  void completed();

 private:
  std::unique_lock<std::recursive_mutex> lock_;
  bool masked_ = false;
  sigset_t old_mask_;
};

// Held while a library creates a registered temporary by its path (it
// removes and creates the file anew, as libnetcdf and cairo do): a signal
// taken meanwhile removes the temporaries once the library's file exists,
// so that no file of the run is left behind.
class creation_hold {
 public:
  creation_hold();
  creation_hold(const creation_hold&) = delete;
  creation_hold& operator=(const creation_hold&) = delete;

 private:
  std::lock_guard<std::recursive_mutex> lock_;
};

// The temporaries a signal removes: each output set registers the path of
// every temporary it creates and releases it once the path is renamed or
// removed. Returns the slot to release.
int register_temporary(const std::string& path);
void release_temporary(int slot) noexcept;

}  // namespace icecomp
