// How long a classic NetCDF file (CDF-1, CDF-2 or CDF-5) must be for the
// variables its header lists. The NetCDF library reads a file cut short
// (a download that stopped) without an error: the missing values come back
// as zeros, which a chart would take for open water. Comparing the file's
// size with what its header needs tells such a file apart.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace icecomp::geodata {

// The bytes that the header at the start of `bytes` places its variables
// within (each variable's first byte plus its values, the record variables
// over every record the header counts); nullopt when `bytes` does not begin
// a classic NetCDF header, ends before the header does, or the header
// leaves the length open (a file still being written, records streamed).
std::optional<uint64_t> classic_netcdf_extent(std::span<const uint8_t> bytes);

}  // namespace icecomp::geodata
