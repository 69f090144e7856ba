#include "import/control_list.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "base/fatal_error.h"
#include "base/fixed_format.h"
#include "files/files.h"

namespace icecomp::import {

namespace {

// A list is text of a few lines; a file larger than this is not one.
constexpr size_t kMaxListBytes = static_cast<size_t>(kMostControlListBytes);

bool same_file(const std::string& a, const std::string& b, file_system& fs) {
  struct stat sa {};
  struct stat sb {};
  if (fs.stat(a.c_str(), &sa) == 0 && fs.stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
      sa.st_ino == sb.st_ino) {
    return true;
  }
  namespace fsys = std::filesystem;
  std::error_code ec;
  const fsys::path pa = fsys::absolute(a, ec).lexically_normal();
  const fsys::path pb = fsys::absolute(b, ec).lexically_normal();
  return !ec && pa == pb;
}

// The entry lines of `text`, read as icecomp reads a list.
std::vector<listed_entry> entries_of(const std::string& name, const std::string& text) {
  ctl_line_reader lines(ctl_line_reader::text_source(text), name);
  return read_listed_entries(lines, name);
}

}  // namespace

control_list_text read_control_list(const std::string& path, file_system& fs) {
  control_list_text out;
  out.name = path;
  struct stat st {};
  if (fs.stat(path.c_str(), &st) != 0 && errno == ENOENT) return out;
  out.exists = true;
  in_file file;
  file.open(path, "control list", fs);
  char block[65536];
  while (size_t got = file.read(block, sizeof block)) {
    out.text.append(block, got);
    if (out.text.size() > kMaxListBytes) fail(path, "Larger than 16 MB: not a control list");
  }
  file.close();
  out.entries = entries_of(path, out.text);
  return out;
}

std::optional<entry_match> find_entry(const control_list_text& list, const std::string& regional_file,
                                      file_system& fs) {
  std::optional<entry_match> match;
  for (const listed_entry& e : list.entries) {
    if (!same_file(e.entry.fname, regional_file, fs)) continue;
    // Two entries of one file would fold its records twice; which one to
    // replace is the user's choice.
    if (match) {
      fail(printable(list.name) + ":" + std::to_string(e.line.number),
           "A second entry for " + printable(regional_file) + " (the first is on line " +
               std::to_string(match->line_no) + "); remove one");
    }
    match = entry_match{e.line.begin, e.line.end, e.line.number, e.entry};
  }
  return match;
}

std::optional<entry_match> find_entry(const std::string& list_name, const std::string& text,
                                      const std::string& regional_file, int& entries) {
  control_list_text list;
  list.name = list_name;
  list.entries = entries_of(list_name, text);
  entries = static_cast<int>(list.entries.size());
  return find_entry(list, regional_file);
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
