// One month of one per-cell variable as the bytes of its HDF5 chunk: the
// values cut out of the store's month slice, then HDF5's shuffle and deflate
// filters applied exactly as the file's filter pipeline defines them, so
// that the chunk can be handed to the file as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/cell_stat.h"
#include "netcdf/chunk_layout.h"

namespace icecomp {

// Writes the chunk's elements before any filter into `raw` (chunk_bytes(v)
// bytes): for the byte variables one byte per cell, kNetcdfByteFill where the
// cell has fewer than `min_obs` observations; for nobs the exact count as
// 16-bit little-endian, planar (all low bytes, then all high bytes) when
// `shuffled`, which is what HDF5's shuffle filter makes of it.
void cut_chunk(const cell_stat* slice, cell_variable v, int min_obs, bool shuffled, uint8_t* raw);

// A chunk ready for the file.
struct encoded_chunk {
  std::vector<uint8_t> bytes;  // capacity kept between months
  size_t size = 0;
};

// Cuts the chunk and, when level > 0, deflates it (a zlib stream, as HDF5's
// deflate filter writes it) at that level. Runs on any thread.
void encode_chunk(const cell_stat* slice, cell_variable v, int min_obs, int level, encoded_chunk& out);

}  // namespace icecomp
