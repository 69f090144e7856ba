/*
 * Reads a CSV series into one record per month, checking as it goes. The header line is split
 * first and fixes the position of each column by name; later rows are split the same way and read
 * through those positions. The first fault ends the reading with a message naming the place, so a
 * caller gets either all the months or none.
 */
#include "map/series_csv.h"

#include <cerrno>
#include <charconv>
#include <fstream>
#include <optional>

#include "base/fatal_error.h"
#include "base/series_columns.h"
#include "files/files.h"

namespace icecomp::map {
namespace {

// Empty fields are kept, also after a final comma: "a,,b" gives three fields and "a," gives two.
// Quotes have no special meaning.
std::vector<std::string> split_fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return fields;
}

// The number must fill the whole field: an empty field, a leading space or trailing text gives no
// value.
std::optional<double> number_of(const std::string& field) {
  double value = 0;
  const char* end = field.data() + field.size();
  const auto [stop, error] = std::from_chars(field.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

std::vector<series_month> read_series_csv(const std::string& path) {
  // Cleared so that the message below does not report an error left by an earlier call.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in)
    fail("series file",
         open_error_message(errno, path) + "; give the CSV file a composite run wrote with --series");
  std::string line;
  if (!std::getline(in, line))
    fail(path + ":1", std::string("The file is empty: expected the header line ") + kSeriesYear + "," +
                          kSeriesMonth + "," + kSeriesExtent + ",...");
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::vector<std::string> header = split_fields(line);
  auto find_column = [&](const char* name) -> std::optional<size_t> {
    for (size_t k = 0; k < header.size(); ++k) {
      if (header[k] == name) return k;
    }
    return std::nullopt;
  };
  auto column = [&](const char* name) {
    if (const std::optional<size_t> k = find_column(name)) return *k;
    fail(path + ":1", std::string("No column '") + name + "' in the header: expected " + kSeriesYear + "," +
                          kSeriesMonth + "," + kSeriesExtent + "," + kSeriesArea + ",...");
  };
  const size_t year = column(kSeriesYear);
  const size_t month = column(kSeriesMonth);
  const size_t extent = column(kSeriesExtent);
  const size_t area = column(kSeriesArea);
  const std::optional<size_t> fraction = find_column(kSeriesObservedFraction);

  std::vector<series_month> rows;
  // Blank lines are skipped but still counted, so the number in a message is the line's place in
  // the file.
  for (int number = 2; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::vector<std::string> fields = split_fields(line);
    const std::string where = path + ":" + std::to_string(number);
    // Column positions come from the header, so a row at least as long as the header can be
    // indexed with any of them. Extra fields are ignored.
    if (fields.size() < header.size())
      fail(where, "The row has " + std::to_string(fields.size()) + " fields, the header " +
                      std::to_string(header.size()));
    auto field = [&](size_t k) {
      const std::optional<double> v = number_of(fields[k]);
      if (!v) fail(where, "Field '" + header[k] + "' = '" + fields[k] + "' is no number");
      return *v;
    };
    series_month row;
    row.when.year = static_cast<int32_t>(field(year));
    row.when.month = static_cast<int>(field(month));
    if (row.when.month < 1 || row.when.month > 12)
      fail(where, "Field 'month' = '" + fields[month] + "' lies outside 1..12");
    // A month with no observed cell has empty extent and area fields.
    row.measured = !fields[extent].empty() || !fields[area].empty();
    // One filled field of the two is enough to count as measured; the other, if empty, then ends
    // the run as no number.
    if (row.measured) {
      row.extent_km2 = field(extent);
      row.area_km2 = field(area);
    }
    // Without the column the value stays at -1. With it the field must hold a number, even in a
    // month that was not measured.
    if (fraction) row.observed_fraction = field(*fraction);
    rows.push_back(row);
  }
  // getline stops the loop both at the end of the file and on a read error. Asking here, before
  // the test for no rows, keeps a failed read from passing as a short or empty file.
  if (in.bad()) fail("series file", "Error reading file '" + path + "'");
  if (rows.empty()) fail(path, "The file holds no month: nothing to plot");
  return rows;
}

}  // namespace icecomp::map
