// The one place where a month chunk is compressed: a zlib stream, as HDF5's
// deflate filter writes it, so that the file takes the bytes as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace icecomp {

// A chunk ready for the file.
struct encoded_chunk {
  std::vector<uint8_t> bytes;  // capacity kept between months
  size_t size = 0;
};

// Deflates `size` bytes at `raw` at `level` (1..9) into `out`. Runs on any
// thread; throws std::runtime_error when the encoder fails.
void deflate_chunk(const uint8_t* raw, size_t size, int level, encoded_chunk& out);

}  // namespace icecomp
