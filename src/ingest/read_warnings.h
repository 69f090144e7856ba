// What the readers found and left out while the run goes on: records cut
// short at a file's end, an archive whose source file ends first. Warning
// texts, without the program's name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ingest/read_bld.h"

namespace icecomp {

// The warning of `tail_bytes` left at the end of `name`; none for 0.
std::optional<std::string> tail_warning(const std::string& name, size_t tail_bytes);

// The warnings of an archive read, in order: the tail of `dat_name`, the
// tail of `src_name`, and a source file that held fewer records.
std::vector<std::string> archive_warnings(const std::string& dat_name, const std::string& src_name,
                                          const archive_result& read);

}  // namespace icecomp
