#include "geodata/gdal_threads.h"

#include <cpl_conv.h>

namespace icecomp::geodata {

void hold_gdal_to_calling_thread() {
  // An option set here takes precedence over the environment's.
  CPLSetConfigOption("GDAL_NUM_THREADS", "1");
}

}  // namespace icecomp::geodata
