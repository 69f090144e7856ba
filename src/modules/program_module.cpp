#include "modules/program_module.h"

#include <dlfcn.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "base/fatal_error.h"

namespace icecomp {

std::string program_folder() {
  std::vector<char> buffer(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  std::string path(buffer.data(), static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::vector<std::string> module_places(const std::string& folder, const std::string& module) {
  return {folder + "/" + module, folder + "/../lib/icecomp/" + module};
}

std::string loader_message() {
  const char* text = ::dlerror();
  return text != nullptr ? text : "unknown reason";
}

void hold_blas_to_one_thread() {
  static const bool done = [] {
    ::setenv("OPENBLAS_NUM_THREADS", "1", 1);
    return true;
  }();
  (void)done;
}

namespace {


// Every thread that allocates gets a malloc arena of its own, which
// reserves 64 MB of address space: under a small address-space limit a
// thread per core takes most of it before the run's own buffers, which
// then cannot be had. Under a limit the arenas are few.
void fit_arenas_to_address_limit() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
  const rlim_t arenas = std::clamp<rlim_t>(limit.rlim_cur / (rlim_t{512} << 20), 1, 64);
  ::mallopt(M_ARENA_MAX, static_cast<int>(arenas));
}

// The interrupts are blocked before any library is loaded, so that a
// thread one starts inherits the mask; the module's main then takes them
// on a thread of its own (files/interrupts.h).
void block_interrupts() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, sig);
  ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

icecomp_program_main_fn load(const std::string& program, const std::string& module) {
  const std::string folder = program_folder();
  if (folder.empty()) fail(program, "The program's own folder cannot be found, so neither can " + module);
  for (const std::string& path : module_places(folder, module)) {
    if (::access(path.c_str(), F_OK) != 0) continue;
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const std::string why = loader_message();
      // The loader's way of saying that a library finds no room, as under
      // a low address-space limit.
      if (why.find("failed to map segment") != std::string::npos) {
        throw fatal_error(kExitAlloc, program,
                          "Its module " + path + " cannot be loaded within the memory limit (" + why +
                              "); free memory or raise the limit");
      }
      fail(program, "Its module " + path + " cannot be loaded (" + why +
                        "); reinstall icecomp with its GDAL libraries");
    }
    const auto version =
        reinterpret_cast<icecomp_program_version_fn>(::dlsym(handle, "icecomp_program_version"));
    const auto entry = reinterpret_cast<icecomp_program_main_fn>(::dlsym(handle, "icecomp_program_main"));
    if (version == nullptr || entry == nullptr || version() != kProgramModuleVersion) {
      fail(program, "Its module " + path + " belongs to another version of icecomp; reinstall icecomp");
    }
    return entry;  // stays loaded until the process ends
  }
  fail(program, "Its module " + module + " is neither in " + folder + " nor in " + folder +
                    "/../lib/icecomp; install icecomp whole (it needs GDAL)");
}

}  // namespace

int run_program_module(const char* program, const char* module, int argc, char** argv) {
  hold_blas_to_one_thread();
  fit_arenas_to_address_limit();
  block_interrupts();
  icecomp_program_main_fn entry = nullptr;
  try {
    entry = load(program, module);
  } catch (const fatal_error& e) {
    std::fprintf(stderr, "%s\n%s\n", e.where().c_str(), e.message().c_str());
    return e.status();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s\n%s\n", program, "Allocation would exceed memory limit");
    return kExitAlloc;
  }
  return entry(argc, argv);
}

}  // namespace icecomp
