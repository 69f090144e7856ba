/*
 * Finds charts that repeat, within one list of names or against the dates of records already in a
 * file. The first check ends the run at the first repeat, while the second returns texts to warn
 * with and stops nothing.
 */
#include "import/repeated_charts.h"

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "base/fatal_error.h"
#include "base/fixed_format.h"

namespace icecomp::import {

void refuse_repeated_charts(const std::vector<std::string>& charts, file_system& fs) {
  std::map<std::pair<dev_t, ino_t>, const std::string*> by_file;
  std::map<std::filesystem::path, const std::string*> by_name;
  for (const std::string& chart : charts) {
    const std::string* first = nullptr;
    struct stat st {};
    if (fs.stat(chart.c_str(), &st) == 0) {
      // try_emplace keeps the earlier entry, so the pointer that comes back is &chart itself
      // unless an earlier name had the same key.
      first = by_file.try_emplace({st.st_dev, st.st_ino}, &chart).first->second;
    } else {
      std::error_code ec;
      const std::filesystem::path absolute = std::filesystem::absolute(chart, ec);
      // Normalising works on the text alone, a/../b becoming b, so it suits names that stat cannot
      // find.
      const std::filesystem::path key = ec ? std::filesystem::path(chart) : absolute.lexically_normal();
      first = by_name.try_emplace(key, &chart).first->second;
    }
    if (first != &chart) {
      fail(printable(chart), "Is the same chart as '" + printable(*first) +
                                 "', named before it: each chart is imported once; give it once");
    }
  }
}

std::vector<std::string> dates_already_held(const std::vector<std::pair<std::string, civil_date>>& charts,
                                            const std::vector<grid_record>& kept, const std::string& file) {
  std::set<civil_date> held;
  // As a set, several kept records of one date still give one text per chart.
  for (const grid_record& r : kept) held.insert(r.date);
  std::vector<std::string> out;
  for (const auto& [chart, date] : charts) {
    if (held.count(date) == 0) continue;
    out.push_back(printable(file) + " already holds a record of " + iso_text(date) + "; the record of " +
                  printable(chart) + " is added after it, and both are kept");
  }
  return out;
}

}  // namespace icecomp::import
