/*
 * Reads, checks and filters the code and name pairs that define a mask's regions. Pairs come from
 * a text file through read_names_file or from a raster's metadata through pair_flags, and both
 * check each name as they go. sea_regions is the closing step for either source: its result is
 * sorted by code, free of repeats and of names such as land, and holds 1 to 250 entries. Bad input
 * ends in fail with the place given by the caller or built from path and line.
 */
#include "regions/region_names.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <set>
#include <sstream>

#include "base/fatal_error.h"

namespace icecomp::regions {

namespace {

// Removes blanks at both ends only. The carriage return is among them, so lines ending in CR LF
// read like those ending in LF.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Accepts a text only if all of it is one integer in range: "12x" stops before the end and a
// number too large for 32 bits reports an error. `code` is meaningful only when the result is
// true.
bool parse_code(const std::string& text, int32_t& code) {
  const std::string t = trimmed(text);
  const char* end = t.data() + t.size();
  const auto [ptr, ec] = std::from_chars(t.data(), end, code);
  return ec == std::errc() && ptr == end && !t.empty() && code >= kRegionCodeLowest &&
         code <= kRegionCodeHighest;
}

// The whole file, up to a size no names file comes near (at most 250
// regions of 63-byte names): a device or a huge file ends the run after
// 16 MB rather than being read to its end.
std::string read_whole(const std::string& path) {
  constexpr size_t kMaxBytes = size_t{16} << 20;
  std::ifstream file(path, std::ios::binary);
  if (!file) fail("region names " + path, "cannot be read; give a file of code,name lines");
  std::string text;
  char block[65536];
  // The last block is usually short, which makes the read fail although bytes arrived; the count
  // keeps those bytes. The next round gets none and ends the loop.
  while (file.read(block, sizeof block) || file.gcount() > 0) {
    text.append(block, static_cast<size_t>(file.gcount()));
    if (text.size() > kMaxBytes) {
      fail("region names " + path,
           "Larger than 16 MB: not a region names file; give a file of code,name lines");
    }
  }
  // Tells a read error from the plain end of the file, which stops the loop in the same way.
  if (file.bad()) fail("region names " + path, "cannot be read to its end");
  return text;
}

}  // namespace

void check_name(const std::string& name, const std::string& where) {
  if (name.empty()) fail(where, "A region has an empty name; give every code a name");
  // Checked first, so that the name shown below holds no control character.
  for (const char ch : name) {
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) {
      fail(where, "A region name holds a control character; give names of printable characters");
    }
  }
  // The limit counts bytes, not letters, so a name with accented letters in UTF-8 reaches it
  // sooner.
  if (name.size() > static_cast<size_t>(kMaxRegionName)) {
    fail(where, "The region name '" + name.substr(0, 40) + "...' is longer than 63 bytes; shorten it");
  }
}

std::vector<region_def> read_names_file(const std::string& path) {
  std::istringstream in(read_whole(path));
  std::vector<region_def> defs;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string where = "region names " + path + ", line " + std::to_string(number);
    const std::string t = trimmed(line);
    // Blank lines and lines starting with "#" are skipped but still counted, so messages give the
    // line number an editor shows.
    if (t.empty() || t[0] == '#') continue;
    // Only the first comma separates: "12, Bay, North" gives code 12 and the name "Bay, North".
    const size_t comma = t.find(',');
    region_def d;
    if (comma == std::string::npos || !parse_code(t.substr(0, comma), d.code)) {
      fail(where, "A line must be a code (-32767..32767), a comma and a name");
    }
    d.name = trimmed(t.substr(comma + 1));
    check_name(d.name, where);
    defs.push_back(std::move(d));
  }
  if (defs.empty()) fail("region names " + path, "holds no code,name line; name the mask's codes");
  return defs;
}

std::vector<region_def> pair_flags(const std::string& values, const std::string& meanings,
                                   const std::string& where) {
  std::string numbers = values;
  for (char& ch : numbers) {
    // Brackets and commas become blanks, so "{1,2}" and "1 2" split into the same numbers.
    if (ch == '{' || ch == '}' || ch == ',' || ch == '(' || ch == ')') ch = ' ';
  }
  std::istringstream vs(numbers), ms(meanings);
  std::vector<region_def> defs;
  for (std::string v; vs >> v;) {
    region_def d;
    // A number written as 3.0 or 3.000000e+00 by a driver is still code 3.
    double as_double = 0;
    std::istringstream one(v);
    // Range first: converting a number beyond int's range is undefined.
    if (!(one >> as_double) || !(as_double >= kRegionCodeLowest && as_double <= kRegionCodeHighest) ||
        as_double != static_cast<int32_t>(as_double) ||
        !parse_code(std::to_string(static_cast<int32_t>(as_double)), d.code)) {
      fail(where, "flag_values holds '" + v + "', not a code within -32767..32767");
    }
    // The meanings are split at blanks, one word for each code, so a name of several words arrives
    // joined by underscores, as in "Kara_Sea", and gets its blanks back here.
    if (!(ms >> d.name)) fail(where, "flag_meanings has fewer names than flag_values has codes");
    std::replace(d.name.begin(), d.name.end(), '_', ' ');
    check_name(d.name, where);
    defs.push_back(std::move(d));
  }
  std::string extra;
  // A leftover word means the two lists do not match, and the pairs made so far may be shifted
  // against each other.
  if (ms >> extra) fail(where, "flag_meanings has more names than flag_values has codes");
  return defs;
}

// Compares the whole name after lowering its letters, turning "_" and "-" into blanks and merging
// runs of them: "Land_-Ice " becomes "land ice" and matches. "Greenland Sea" stays a region, since
// parts of a name do not count.
bool is_no_region_name(const std::string& name) {
  std::string n;
  for (const char ch : name) {
    const char c =
        ch == '_' || ch == '-' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (c == ' ' && (n.empty() || n.back() == ' ')) continue;
    n += c;
  }
  while (!n.empty() && n.back() == ' ') n.pop_back();
  static const std::set<std::string> kNoRegion = {
      "land",      "coast",     "coastline",   "lake",
      "lakes",     "land ice",  "ice sheet",   "outside",
      "missing",   "no data",   "nodata",      "fill",
      "none",      "unknown",   "not ocean",   "not a sea region",
      "no region", "land mask", "out of grid", "outside the grid"};
  return kNoRegion.count(n) != 0;
}

std::vector<region_def> sea_regions(std::vector<region_def> defs, const std::string& where) {
  std::sort(defs.begin(), defs.end(),
            [](const region_def& a, const region_def& b) { return a.code < b.code; });
  // After sorting, equal codes are neighbours. The test comes before land and the like are
  // removed, so a code named once as land and once as a sea is caught as well.
  for (size_t k = 1; k < defs.size(); ++k) {
    if (defs[k].code == defs[k - 1].code) {
      fail(where, "The code " + std::to_string(defs[k].code) + " is named twice; give every code one name");
    }
  }
  std::erase_if(defs, [](const region_def& d) { return is_no_region_name(d.name); });
  if (defs.empty())
    fail(where, "names no sea region (only land, coast, outside or the like); give a mask of seas");
  // Counted after the removal, so only sea regions use up the limit: 260 names of which 15 are
  // land pass as 245.
  if (defs.size() > static_cast<size_t>(kMaxRegions)) {
    fail(where, "names " + std::to_string(defs.size()) + " regions, more than 250; merge some");
  }
  return defs;
}

}  // namespace icecomp::regions
