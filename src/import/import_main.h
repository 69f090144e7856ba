// The importer's main (main.cpp). It runs inside the module
// icecomp-import.so, which the program icecomp-import loads
// (launcher.cpp), so that GDAL and what it pulls in are loaded only once
// the program holds them in check (modules/program_module.h).
#pragma once

// Runs the command line and returns the exit status, having printed its
// error; fatal errors end here, anything else reaches the module's entry.
int import_main(int argc, char** argv);
