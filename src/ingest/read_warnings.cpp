/*
 * Turns what an archive read left over into warning texts in a fixed order; nothing is printed
 * here, the caller gets the list.
 */
#include "ingest/read_warnings.h"

namespace icecomp {

std::optional<std::string> tail_warning(const std::string& name, size_t tail_bytes) {
  if (tail_bytes == 0) return std::nullopt;
  return name + ": the last " + std::to_string(tail_bytes) + " bytes are no whole record; ignored";
}

std::vector<std::string> archive_warnings(const std::string& dat_name, const std::string& src_name,
                                          const archive_result& read) {
  std::vector<std::string> texts;
  // A tail of 0 bytes yields no text and is skipped, so a read without leftovers returns an empty
  // list.
  for (std::optional<std::string> text :
       {tail_warning(dat_name, read.dat_tail_bytes), tail_warning(src_name, read.src_tail_bytes)}) {
    if (text) texts.push_back(std::move(*text));
  }
  if (read.sources_short) {
    texts.push_back(src_name + " holds fewer records than " + dat_name + "; the rest of " + dat_name +
                    " was ignored");
  }
  return texts;
}

}  // namespace icecomp
