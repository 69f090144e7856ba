// The program's name, which begins its warnings and interrupt messages. It
// is set once by start_program (files/program_start.h) before any thread
// starts, and read from then on.
#pragma once

namespace icecomp {

// Keeps `name` (a literal: it is kept, not copied) as the program's name.
void set_program_name(const char* name);

// The name given to start_program; "icecomp" before it is called (a test
// or a library caller).
const char* program_name();

}  // namespace icecomp
