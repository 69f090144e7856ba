// The entry points of icecomp-import.so (base/program_module.h). Whatever
// the importer's main lets through ends here with its status and two
// lines, never as an exception across the module's edge; the output set
// has removed its temporaries on the way out.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <system_error>

#include "base/fatal_error.h"
#include "base/interrupts.h"
#include "base/program_module.h"
#include "import/import_main.h"

namespace {

// Allocates nothing: it may run when memory has run out.
int failed(int status, const char* where, const char* message) {
  std::fprintf(stderr, "%s\n%s\n", where, message);
  icecomp::end_interrupts();
  return status;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t icecomp_program_version() { return kProgramModuleVersion; }

__attribute__((visibility("default"))) int icecomp_program_main(int argc, char** argv) {
  try {
    return import_main(argc, argv);
  } catch (const std::bad_alloc&) {
    return failed(icecomp::kExitAlloc, std::strerror(ENOMEM), "Allocation would exceed memory limit");
  } catch (const std::system_error& e) {
    // A thread or another resource the system refused, as under a low
    // limit of processes or address space.
    return failed(icecomp::kExitAlloc, e.what(),
                  "The system refused the run a thread or memory; free resources or raise the limits");
  } catch (const icecomp::fatal_error& e) {
    return failed(e.status(), e.where().c_str(), e.message().c_str());
  } catch (const std::exception& e) {
    return failed(icecomp::kExitError, "icecomp-import", e.what());
  } catch (...) {
    return failed(icecomp::kExitError, "icecomp-import", "Ended by an unknown error");
  }
}

}  // extern "C"
