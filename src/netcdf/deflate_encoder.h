// Deflate for the NetCDF file's chunks: a zlib stream (RFC 1950), which is
// what HDF5's deflate filter writes and every reader of the file decodes.
// Level 1, the default, goes through libdeflate where the build has it
// (faster than zlib on the month chunks, and smaller); the other levels,
// and every level in a build without it, through zlib. Both give streams
// that depend on the input and the level alone, so the file is the same
// on any number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace icecomp {

// Deflates in[0, n) at `level` (1..9) into `out`, which ends up holding
// exactly the stream (its capacity is kept). The stream depends on the
// input bytes and the level alone, never on memory around the input.
// Runs on any thread; throws std::runtime_error when the library fails.
void deflate_stream(const uint8_t* in, size_t n, int level, std::vector<uint8_t>& out);

// Whether level 1 goes through libdeflate in this build.
bool fast_level1_deflate();

}  // namespace icecomp
