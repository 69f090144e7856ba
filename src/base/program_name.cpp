#include "base/program_name.h"

namespace icecomp {

namespace {

// Set once, before any thread of the program starts, and read from then on.
const char* the_name = "icecomp";

}  // namespace

void set_program_name(const char* name) { the_name = name; }

const char* program_name() { return the_name; }

}  // namespace icecomp
