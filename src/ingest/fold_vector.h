// The fold of a regional grid row with vector instructions (AVX2: blocks of
// 32 cells, then four at a time; AVX-512: eight a step), for what nearly
// every row is: a screening that follows the plain rule and no cell within
// reach of the 32767 limit. It changes the cells exactly as the fold of
// read_grd does; whatever it declines, that fold does.
#pragma once

#include <cstdint>

#include "base/cell_stat.h"
#include "ingest/screening.h"

namespace icecomp {

enum class vector_width { none, avx2, avx512 };

// The widest vectors this machine runs.
vector_width best_vector_width();

struct vector_fold {
  vector_width width = vector_width::none;
  int excluded = -1;  // the one screened value taken as no observation, or -1
  int8_t code = 0;
  int8_t mixed = 0;
};

// A fold under source code `code` (`mixed` for a cell that has another
// code already) for a screening table. Its width is none, so that it folds
// nothing, when `width` is none or the table does not follow the plain
// rule: 0..100 stay, 101..110 become 101, the rest is no observation, and
// at most one of the values 0..101 is no observation too.
vector_fold make_vector_fold(const screening_lookup& values, int8_t code, int8_t mixed,
                             vector_width width = best_vector_width());

// Folds raw bytes[0, n) into cells[0, n): each accepted value adds to sum
// and count, lowers min, raises max and sets the source. Returns the number
// of cells folded from the start, n rounded down to a multiple of four
// (AVX2) or eight (AVX-512); none at all when one of them is near the
// limit, and then no cell has changed. Adds the values accepted to
// `accepted`.
int fold_vector(const vector_fold& fold, const unsigned char* bytes, cell_stat* cells, int n,
                int32_t& accepted);

}  // namespace icecomp
