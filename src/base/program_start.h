// What a program that writes outputs does first in main, before it opens
// anything or starts a thread.
#pragma once

namespace icecomp {

// Takes a closed descriptor 0..2 with /dev/null, so that no output lands
// on one; ignores SIGPIPE (a closed stdout drops the progress display and
// never ends the run) and SIGXFSZ (a write past `ulimit -f` fails with
// EFBIG and ends the run naming the file, removing the temporaries,
// instead of killing the process with them left behind); and starts the
// thread that takes the interrupts (base/interrupts.h), so that every
// later thread inherits the blocked mask.
void start_program();

}  // namespace icecomp
