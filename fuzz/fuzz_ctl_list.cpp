// The control list reader over arbitrary files: the input is the whole
// list. The run log is off.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "settings/read_ctl_list.h"

namespace icecomp::fuzz {
namespace {

bool starts_with(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// The messages of the entry checks: "Field 'F' = V lies outside LO..HI" or
// "... lies below LO" for one of the checked fields.
bool is_field_message(std::string_view m) {
  for (const char* f : {"col0", "ncol", "row0", "nrow", "src_code"}) {
    const std::string head = std::string("Field '") + f + "' = ";
    if (starts_with(m, head) && (m.find(" lies outside ") != std::string_view::npos ||
                                 m.find(" lies below ") != std::string_view::npos)) {
      return true;
    }
  }
  return false;
}

// An entry that the ingestion may rely on: a name, a code the counters can
// hold and a window inside the grid.
void require_usable(const ctl_entry& e) {
  require(!e.fname.empty() && e.fname.size() <= 250, "an entry without a usable name");
  require(e.fname.back() != ' ', "a name with a trailing blank");
  require(e.fname.find('\0') == std::string::npos, "a name with a NUL byte");
  require(e.src_code >= 0, "a negative source code");
  require(e.col0 >= 0 && e.col0 <= 1439 && e.ncol >= 1 && e.ncol <= 1440, "columns outside the grid");
  require(e.row0 >= 0 && e.nrow >= 1, "rows outside the grid");
}

void read_list(const std::string& path) {
  std::vector<ctl_entry> entries;
  try {
    entries = read_ctl_list(path);
  } catch (const fatal_error& e) {
    require(e.status() == kExitError, "unexpected status");
    require(starts_with(e.where(), path + ":"), "unexpected where-line '" + e.where() + "'");
    const std::string& m = e.message();
    require(is_free_format_error(e, 8) || m == "More than 20 entries in the control list" ||
                m == "Entry without a file name" || m == "File name holds a NUL byte" || is_field_message(m),
            "unexpected message '" + m + "'");
    return;
  }
  require(entries.size() <= size_t{kMaxEntries}, "more than 20 entries stored");
  for (const ctl_entry& e : entries) require_usable(e);
}

}  // namespace
}  // namespace icecomp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static icecomp::fuzz::scratch_file list("ctl");
  list.write(std::string_view(reinterpret_cast<const char*>(data), size));
  icecomp::fuzz::read_list(list.path());
  return 0;
}
