#include "import/control_list.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "base/fatal_error.h"
#include "base/files.h"
#include "base/fixed_format.h"
#include "settings/free_format.h"

namespace icecomp::import {

namespace {

// A list is text of a few lines; a file larger than this is not one.
constexpr size_t kMaxListBytes = size_t{16} << 20;

bool same_file(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::equivalent(a, b, ec) && !ec) return true;
  const fs::path pa = fs::absolute(a, ec).lexically_normal();
  const fs::path pb = fs::absolute(b, ec).lexically_normal();
  return !ec && pa == pb;
}

}  // namespace

control_list_text read_control_list_text(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return {};
  control_list_text out;
  out.exists = true;
  in_file file;
  file.open(path, "control list");
  char block[65536];
  while (size_t got = file.read(block, sizeof block)) {
    out.text.append(block, got);
    if (out.text.size() > kMaxListBytes) fail(path, "Larger than 16 MB: not a control list");
  }
  file.close();
  return out;
}

std::optional<entry_match> find_entry(const std::string& list_name, const std::string& text,
                                      const std::string& regional_file, int& entries) {
  std::optional<entry_match> match;
  entries = 0;
  size_t begin = 0;
  for (int64_t line_no = 1; begin < text.size(); ++line_no) {
    size_t end = text.find('\n', begin);
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    size_t content_end = end;
    if (content_end > begin && text[content_end - 1] == '\r' && end < text.size()) --content_end;
    std::string_view line = std::string_view(text).substr(begin, content_end - begin);
    const size_t line_begin = begin;
    begin = next;
    if (line.size() > kControlLineChars) line = line.substr(0, kControlLineChars);
    if (line.find_first_not_of(' ') == std::string_view::npos || line[0] == ';') continue;
    ++entries;
    const std::string where = printable(list_name) + ":" + std::to_string(line_no);
    ctl_entry e;
    const ff_target targets[] = {
        ff_target::of(e.fname),    ff_target::of(e.col0),    ff_target::of(e.row0),
        ff_target::of(e.ncol),     ff_target::of(e.nrow),    ff_target::of(e.src_code),
        ff_target::of(e.yy_first), ff_target::of(e.yy_last),
    };
    read_free_format(line, targets, where);
    if (e.fname.empty()) fail(where, "Entry without a file name; mend the control list first");
    if (!same_file(e.fname, regional_file)) continue;
    // Two entries of one file would fold its records twice; which one to
    // replace is the user's choice.
    if (match)
      fail(where, "A second entry for " + printable(regional_file) + " (the first is on line " +
                      std::to_string(match->line_no) + "); remove one");
    match = entry_match{line_begin, content_end, line_no, e};
  }
  return match;
}

std::string entry_line(const ctl_entry& e) {
  if (trim_trailing_blanks(e.fname).size() != e.fname.size()) {
    fail(printable(e.fname), "File name ends in a blank, which the control list drops; rename the file");
  }
  // Quoted, the quote doubled inside: a name may hold blanks, commas,
  // slashes or an asterisk, which unquoted would split or repeat it.
  std::string line = "'";
  for (char c : e.fname) {
    line += c;
    if (c == '\'') line += c;
  }
  line += "'";
  for (int32_t v : {e.col0, e.row0, e.ncol, e.nrow, int32_t{e.src_code}, e.yy_first, e.yy_last}) {
    line += ' ';
    line += std::to_string(v);
  }
  if (line.size() > kControlLineChars) {
    fail(printable(e.fname),
         "File name too long for a control list line (icecomp reads 250 characters); "
         "give a shorter name");
  }
  return line;
}

std::string updated_control_list(const std::string& text, const std::optional<entry_match>& match,
                                 const std::string& line) {
  if (match) return text.substr(0, match->line_begin) + line + text.substr(match->line_end);
  // A new line ends as the list's lines do (CR LF when its first line does).
  const size_t first_lf = text.find('\n');
  const std::string line_end =
      first_lf != std::string::npos && first_lf > 0 && text[first_lf - 1] == '\r' ? "\r\n" : "\n";
  std::string out = text;
  if (!out.empty() && out.back() != '\n') out += line_end;
  return out + line + line_end;
}

}  // namespace icecomp::import
