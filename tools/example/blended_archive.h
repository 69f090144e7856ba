// Writes the blended archive pair: concentrations and raw source bytes.
#pragma once

#include <string>
#include <vector>

#include "file_summary.h"
#include "geography.h"
#include "options.h"

namespace icecomp_example {

inline constexpr int last_archive_year = 1971;

// Writes `dir`/mosaic_blended.dat and `dir`/mosaic_blended.src with the
// months of the years of `options` up to 1971 (both files empty when the
// years start later). Returns the summaries of the two files.
std::vector<file_summary> write_blended_archive(const std::string& dir, const geography& geo,
                                                const generator_options& options);

}  // namespace icecomp_example
