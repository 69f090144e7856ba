// The entry points of icecomp-import.so (modules/program_module.h). Whatever
// the importer's main lets through ends here with its status and two
// lines, never as an exception across the module's edge; the output set
// has removed its temporaries on the way out.
#include <cstdio>
#include <exception>

#include "base/fatal_error.h"
#include "base/resource_failure.h"
#include "files/interrupts.h"
#include "import/import_main.h"
#include "modules/program_module.h"

namespace {

// Prints the two lines of an error that the importer's main let through.
int failed(int status, const char* where, const char* message) {
  std::fprintf(stderr, "%s\n%s\n", where, message);
  icecomp::end_interrupts();
  return status;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t icecomp_program_version() { return kProgramModuleVersion; }

__attribute__((visibility("default"))) int icecomp_program_main(int argc, char** argv) {
  int status = 0;
  try {
    if (const auto e = icecomp::fatal_error_of([&] { status = import_main(argc, argv); }))
      return failed(e->status(), e->where().c_str(), e->message().c_str());
  } catch (const std::exception& e) {
    return failed(icecomp::kExitError, "icecomp-import", e.what());
  } catch (...) {
    return failed(icecomp::kExitError, "icecomp-import", "Ended by an unknown error");
  }
  return status;
}

}  // extern "C"
