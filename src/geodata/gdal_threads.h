// GDAL's own threads. The programs spread their work over pools of their
// own, sized by --threads; GDAL's multithreaded decoding (GDAL_NUM_THREADS,
// off unless the environment turns it on) would start threads past that
// count, so it is held to the calling thread.
#pragma once

namespace icecomp::geodata {

// Sets GDAL_NUM_THREADS to 1 for the process, over any value in the
// environment. Call before the first data set is opened.
void hold_gdal_to_calling_thread();

}  // namespace icecomp::geodata
