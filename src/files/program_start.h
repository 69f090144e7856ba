// What a program that writes outputs does first in main, before it opens
// anything or starts a thread.
#pragma once

namespace icecomp {

// Records `name` (a literal: it is kept, not copied) as the name that
// begins the program's warnings and interrupt messages; takes a closed
// descriptor 0..2 with /dev/null, so that no output lands on one; ignores
// SIGPIPE (a closed stdout drops the progress display and never ends the
// run) and SIGXFSZ (a write past `ulimit -f` fails with EFBIG and ends the
// run naming the file, removing the temporaries, instead of killing the
// process with them left behind); and starts the thread that takes the
// interrupts (files/interrupts.h), so that every later thread inherits the
// blocked mask. When that thread cannot be started (a memory or process
// limit) the program ends here with status 1 and the thread-start message
// (base/resource_failure.h): nothing is open yet.
void start_program(const char* name);

}  // namespace icecomp
