// The same chart twice: named twice in one import, or of a date the
// regional file being appended to already holds.
#pragma once

#include <string>
#include <vector>

#include "files/file_system.h"
#include "import/chart_date.h"
#include "import/regional_file.h"

namespace icecomp::import {

// Ends the run when two of `charts` are the same file: the same device and
// inode (another spelling of the path, a symbolic or hard link), or, for a
// name that is no file (GDAL's NETCDF:"file":var, /vsizip/...), the same
// name once made absolute and normalised. The second name is the one named.
void refuse_repeated_charts(const std::vector<std::string>& charts, file_system& fs = disk());

// One warning text for each chart (path and date, in `charts`' order)
// whose date a record of `kept` (the records already in `file`) holds: the
// chart's record is added after the kept one, and both stay.
std::vector<std::string> dates_already_held(const std::vector<std::pair<std::string, civil_date>>& charts,
                                            const std::vector<grid_record>& kept, const std::string& file);

}  // namespace icecomp::import
