#include "output/file_sizes.h"

#include "base/byte_grid_format.h"
#include "output/cpt_format.h"
#include "output/cpt_layout.h"

namespace icecomp {

int64_t grid_file_size(size_t months) { return static_cast<int64_t>(months) * kGridRecordBytes; }

int64_t cpt_file_size(size_t months, missing_code nodata, int kind) {
  // Every line of a month block has the same length in every month (the
  // date field is always ten characters), and no line ends in a blank.
  const cpt::layout lay(nodata, kind);
  const int64_t opening = static_cast<int64_t>(cpt::kNamespaceLine.size() + cpt::kFieldsLine.size() + 4);
  return opening + static_cast<int64_t>(months) * static_cast<int64_t>(lay.block_size());
}

}  // namespace icecomp
