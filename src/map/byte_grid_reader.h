// Reads one month of a byte-grid composite (PREFIX_mea.dat … _src.dat).
#pragma once

#include <optional>
#include <string>

#include "base/missing_code.h"
#include "files/file_system.h"
#include "map/map_kind.h"
#include "map/month_grid.h"

namespace icecomp::map {

// PREFIX_<kind>.dat.
std::string byte_grid_file(const std::string& prefix, map_kind kind);

// Month `when` of PREFIX_<kind>.dat, or its first month when no month is
// given. The files do not carry the missing-value code, so an empty cell is
// told by its byte: 0 in the count file, `nodata`'s low 8 bits in the
// others. Where the run's count file PREFIX_num.dat lies beside the file,
// the count decides instead (a `nodata` whose low byte is also a valid value
// then hides no cell). A missing file, a file that is no byte-grid
// composite, or a month outside it ends the run naming the file.
month_grid read_byte_grid_month(const std::string& prefix, map_kind kind, std::optional<year_month> when,
                                missing_code nodata, file_system& fs = disk());

}  // namespace icecomp::map
