// How sample_raster (sampling.h) reads a raster: the window the samples
// fall in is read a part at a time, so that a huge raster never stands in
// memory whole. Parts follow the band's blocks (each block is decoded once)
// and only parts that hold a sample are read; the values are the same as
// those of one read of the whole window.
#pragma once

#include <gdal_priv.h>

#include <cstddef>
#include <string>
#include <vector>

#include "geodata/sample_points.h"

namespace icecomp::geodata {

// The bytes of one part as doubles that sample_raster reads at most (a
// single block larger than this is read a few rows at a time).
inline constexpr size_t kRasterPartBytes = size_t{32} << 20;

// sample_raster with parts of at most `part_bytes` (at least one row of a
// block): small parts let tests cross many part edges on small rasters.
std::vector<double> sample_raster_in_parts(GDALRasterBand& band, const sample_points& points,
                                           const std::string& where, size_t part_bytes);

}  // namespace icecomp::geodata
