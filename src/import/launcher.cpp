// icecomp-import, the program: it links no GDAL. It holds GDAL's
// numerical libraries to one thread and loads the importer itself, the
// module icecomp-import.so (import_main.h), from beside it or from
// ../lib/icecomp/.
#include "modules/program_module.h"

int main(int argc, char** argv) {
  return icecomp::run_program_module("icecomp-import", "icecomp-import.so", argc, argv);
}
