// The importer's rewrite of a control list over arbitrary lists: the input
// is the whole old list. Wherever icecomp reads the old list, it must read
// the new one as the same entries with the imported file's entry replaced
// in place (or added last), and nothing else.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "import/control_list.h"
#include "settings/read_ctl_list.h"

namespace icecomp::fuzz {
namespace {

// The imported file: its name holds what an unquoted name could not.
const char* const kFile = "imp ort/2*x'y.grd";

ctl_entry imported() {
  ctl_entry e;
  e.fname = kFile;
  e.col0 = 1439;
  e.row0 = 3;
  e.ncol = 2;
  e.nrow = 5;
  e.src_code = 50;
  e.yy_first = 2010;
  e.yy_last = 2012;
  return e;
}

bool same_entry(const ctl_entry& a, const ctl_entry& b) {
  return a.fname == b.fname && a.col0 == b.col0 && a.row0 == b.row0 && a.ncol == b.ncol && a.nrow == b.nrow &&
         a.src_code == b.src_code && a.yy_first == b.yy_first && a.yy_last == b.yy_last;
}

void rewrite(scratch_file& list, std::string_view text) {
  list.write(text);
  std::vector<ctl_entry> before;
  try {
    before = read_ctl_list(list.path());
  } catch (const fatal_error&) {
    return;  // icecomp refuses the old list; the importer must refuse it too or mend nothing
  }
  std::optional<import::entry_match> match;
  int entries = 0;
  try {
    match = import::find_entry(list.path(), std::string(text), kFile, entries);
  } catch (const fatal_error& e) {
    require(e.status() == kExitError, "unexpected status");
    return;
  }
  require(entries == int(before.size()), "entry lines counted differently from icecomp");
  if (!match && entries >= kMaxEntries) return;  // the importer refuses a 21st entry

  const std::string after =
      import::updated_control_list(std::string(text), match, import::entry_line(imported()));
  list.write(after);
  const std::vector<ctl_entry> now = read_ctl_list(list.path());
  // The same entries in the same order, the imported one replaced or added.
  std::vector<ctl_entry> expected = before;
  if (match) {
    bool replaced = false;
    for (ctl_entry& e : expected) {
      if (!replaced && e.fname == match->entry.fname) {
        e = imported();
        replaced = true;
      }
    }
    require(replaced, "the matched entry is not among icecomp's entries");
  } else {
    expected.push_back(imported());
  }
  require(now.size() == expected.size(), "the rewrite changed the number of entries");
  for (size_t k = 0; k < now.size(); ++k)
    require(same_entry(now[k], expected[k]), "the rewrite changed an entry");
}

}  // namespace
}  // namespace icecomp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static icecomp::fuzz::scratch_file list("ctlrw");
  icecomp::fuzz::rewrite(list, std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
