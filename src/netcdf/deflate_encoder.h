// Deflate for the NetCDF file's chunks: a zlib stream (RFC 1950), which is
// what HDF5's deflate filter writes and every reader of the file decodes.
// Level 1, the default, goes through ISA-L where the build has it (about
// five times zlib's speed on the month chunks, streams of about the same
// size), else through libdeflate (faster than zlib, and smaller); the
// other levels, and every level in a build with neither, through zlib.
// Each gives streams that depend on the input and the level alone, so the
// file is the same on any number of threads.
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

// The library that deflates level 1 in this build: "ISA-L", "libdeflate"
// or "zlib".
const char* level1_encoder();

}  // namespace icecomp
