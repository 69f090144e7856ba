// Code that a program loads from its own installation: the region module
// (modules/region_module.h) and the modules that hold a whole program's GDAL
// part (icecomp-import.so). A module is looked for only beside the running
// program (/proc/self/exe) and in ../lib/icecomp/ from there, the installed
// layout; never through the environment, the command line or the library
// search path, so that no input can choose code that the program runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern "C" {

// The entry points of a program module: its version (a launcher refuses a
// module of another one) and its main, which takes the command line and
// returns the exit status, having printed any error itself. No exception
// crosses it.
inline constexpr int32_t kProgramModuleVersion = 1;
using icecomp_program_version_fn = int32_t (*)();
using icecomp_program_main_fn = int (*)(int argc, char** argv);

}  // extern "C"

namespace icecomp {

// The folder of the running program, from the kernel's link to it; "" when
// it cannot be read.
std::string program_folder();
// Where a module of the program is looked for, in this order: beside the
// program, then in ../lib/icecomp/ from there.
std::vector<std::string> module_places(const std::string& folder, const std::string& module);
// The loader's text for its last failure.
std::string loader_message();

// GDAL pulls in a BLAS whose thread pool starts when it is loaded and
// whose idle threads spin for a while on every core, slowing the run's own
// work beside it (and ending the process under an address-space limit).
// Nothing here uses BLAS, so it is held to the calling thread. Call on the
// main thread before GDAL is loaded and before any other thread could read
// the environment.
void hold_blas_to_one_thread();

// The whole of a launcher's main: loads `module` and runs its main with the
// command line. A module that is missing, cannot be loaded or is of another
// version ends the program with status 2 and two lines on stderr naming
// `program`.
int run_program_module(const char* program, const char* module, int argc, char** argv);

}  // namespace icecomp
