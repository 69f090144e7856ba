#include "netcdf/deflate_chunk.h"

#include "netcdf/deflate_encoder.h"

namespace icecomp {

void deflate_chunk(const uint8_t* raw, size_t size, int level, encoded_chunk& out) {
  // The chunks waiting for the file hold only their compressed bytes.
  deflate_stream(raw, size, level, out.bytes);
  out.size = out.bytes.size();
}

}  // namespace icecomp
