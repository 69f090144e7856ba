#include "import/import_program.h"

#include <algorithm>
#include <string>

#include "base/fatal_error.h"
#include "base/fixed_format.h"
#include "base/grid.h"
#include "base/progress.h"
#include "base/warning.h"
#include "files/folder_locks.h"
#include "files/output_set.h"
#include "geodata/sample_points.h"
#include "import/chart_cells.h"
#include "import/control_list.h"
#include "import/grid_window.h"
#include "import/import_options.h"
#include "import/regional_file.h"
#include "import/repeated_charts.h"
#include "threads/worker_pool.h"

namespace icecomp::import {

namespace {

struct imported_chart {
  std::string path;
  civil_date date;
  std::vector<int8_t> cells;
  std::string srs_source;
};

// The date a name gives; none when it gives none. An impossible date, or
// two rules that read different dates, end the run naming what was read.
std::optional<civil_date> date_of_name(const std::string& path, const std::string& whose,
                                       std::string_view name) {
  const name_date d = date_in_name(name);
  // What the name holds: 'TEXT' (FORM).
  std::string what = printable(d.text);
  what.insert(what.begin(), '\'');
  what += "' (" + d.form + ")";
  switch (d.what) {
    case name_date::outcome::found:
      return d.date;
    case name_date::outcome::invalid:
      fail(path, "has an invalid date in " + whose + ": " + what +
                     " is no date of the calendar; rename the chart or give --date YYYY-MM-DD");
    case name_date::outcome::ambiguous:
      fail(path, "has two dates in " + whose + ": " + what + " is " + iso_text(d.date) + ", '" +
                     printable(d.other_text) + "' (" + d.other_form + ") is " + iso_text(d.other_date) +
                     "; rename the chart or give --date YYYY-MM-DD");
    case name_date::outcome::none:
      break;
  }
  return std::nullopt;
}

civil_date chart_date(const std::string& path, const import_settings& settings,
                      const chart_samples& samples) {
  if (settings.date) return *settings.date;
  const size_t slash = path.rfind('/');
  if (const auto d =
          date_of_name(path, "its name", slash == std::string::npos ? path : path.substr(slash + 1)))
    return *d;
  if (!samples.layer_name.empty()) {
    if (const auto d = date_of_name(path, "its layer's name", samples.layer_name)) return *d;
  }
  if (samples.time_coordinate) return *samples.time_coordinate;
  fail(path,
       "has no date: none in its name or its layer's (such as _YYYYMMDD_, YYYYDDD, arcticYYMMDD) nor a time "
       "coordinate; give --date YYYY-MM-DD");
}

std::string window_text(const grid_window& w) {
  return std::to_string(w.col0) + "," + std::to_string(w.row0) + "," + std::to_string(w.ncol) + "," +
         std::to_string(w.nrow);
}

// The window of the file being appended to: given, or its control entry's.
grid_window append_window(const import_settings& s, const std::optional<entry_match>& match) {
  std::optional<grid_window> w = s.window;
  if (match) {
    const ctl_entry& e = match->entry;
    const grid_window listed{e.col0, e.row0, e.ncol, e.nrow};
    if (w && *w != listed) {
      fail("--window " + window_text(*w), "Differs from the window " + window_text(listed) + " of " +
                                              printable(s.out) + " in " + printable(s.control) +
                                              "; --append keeps the file's window");
    }
    w = listed;
  }
  if (!w)
    fail("--append",
         "Needs the window of " + printable(s.out) + ": give --control with its entry, or --window");
  if (w->col0 < 0 || w->col0 >= kCols || w->ncol < 1 || w->ncol > kCols || w->row0 < 0 || w->nrow < 1 ||
      int64_t{w->row0} + w->nrow > kRows) {
    fail(printable(s.out), "Its window " + window_text(*w) + " lies off the grid; give --window");
  }
  return *w;
}

// Locks the folders of the regional file and the control list, as icecomp
// locks its output folders, and says what it cleared there of the imports
// and runs that ended before their commit.
void lock_output_folders(const import_settings& s, output_set& outputs, console& con) {
  std::vector<std::string> names = {s.out};
  if (!s.control.empty()) names.push_back(s.control);
  for (const std::string& text : leftover_warnings(outputs.lock_folders(names))) warn(con, text);
}

}  // namespace

void run_import(const std::vector<std::string_view>& args, console& progress, console& out) {
  const parsed_command parsed = parse_import_options(args);
  if (parsed.help) {
    out.put(usage_text());
    return;
  }
  const import_settings& s = parsed.settings;
  const code_table codes =
      s.codes.empty() ? code_table::sigrid_total_concentration() : code_table::read(s.codes);

  // The folders of the outputs are locked, and each output's temporary
  // created, before the existing list and file are read: a second import
  // into them ends at once rather than rewriting from what it read before
  // this one's commit (and losing this one's entry or charts). No final
  // name changes until the commit.
  output_set outputs;
  lock_output_folders(s, outputs, progress);
  out_file& grid_file = outputs.create(s.out, "regional grid file");
  out_file* list_file = s.control.empty() ? nullptr : &outputs.create(s.control, "control list");

  control_list_text list;
  std::optional<entry_match> match;
  if (!s.control.empty()) {
    // Read once, as icecomp reads it: a list icecomp would refuse is
    // refused here, with icecomp's message, rather than rewritten.
    list = read_control_list(s.control);
    match = find_entry(list, s.out);
    if (!match && list.entries.size() >= kMaxEntries) {
      fail(printable(s.control), "Holds 20 entries already, as many as icecomp reads; remove one first");
    }
  }
  std::vector<grid_record> records;
  std::optional<grid_window> window = s.window;
  if (s.append) {
    window = append_window(s, match);
    records = read_records(s.out, *window);
  }
  const size_t kept_records = records.size();

  // No output may be one of the inputs.
  for (const std::string& chart : s.charts) outputs.require_not_inside(chart, "chart");
  refuse_repeated_charts(s.charts);
  if (!s.codes.empty()) outputs.require_not_input(s.codes, "code table");

  // One pool for the sampling of every chart: --threads, or every core.
  worker_pool pool(s.threads > 0 ? s.threads : default_thread_count());
  geodata::sample_point_cache points;
  std::vector<imported_chart> charts;
  for (const std::string& path : s.charts) {
    const chart_samples samples = sample_chart(path, s, codes, points, pool, progress);
    for (const std::string& text : samples.warnings) warn(progress, text);
    const civil_date date = chart_date(path, s, samples);
    show_progress(progress, path, date.year, date.month, date.day);
    charts.push_back({path, date, chart_cells(samples, s.min_cover), samples.srs_source});
  }
  progress.put("\n");
  progress.flush();
  if (s.append) {
    std::vector<std::pair<std::string, civil_date>> dated;
    for (const imported_chart& c : charts) dated.emplace_back(c.path, c.date);
    for (const std::string& text : dates_already_held(dated, records, s.out)) warn(progress, text);
  }
  std::stable_sort(charts.begin(), charts.end(),
                   [](const imported_chart& a, const imported_chart& b) { return a.date < b.date; });

  if (!window) {
    std::vector<const std::vector<int8_t>*> grids;
    for (const imported_chart& c : charts) grids.push_back(&c.cells);
    window = smallest_window(grids);
    if (!window) {
      fail(printable(s.charts.front()),
           "No chart observes any cell of the grid (north of 45 N); give --window to write empty records");
    }
  } else {
    int64_t dropped = 0;
    for (const imported_chart& c : charts)
      for (int k = 0; k < kCells; ++k)
        if (c.cells[size_t(k)] >= 0 && !window_holds(*window, k % kCols + 1, k / kCols + 1)) ++dropped;
    if (dropped > 0) {
      warn(progress, std::to_string(dropped) + " observed cell-records lie outside the window " +
                         window_text(*window) + " and are left out of " + printable(s.out));
    }
  }

  for (const imported_chart& c : charts) records.push_back({c.date, record_bytes(c.date, c.cells, *window)});
  // In date order; of the same date, the records already in the file first.
  std::stable_sort(records.begin(), records.end(),
                   [](const grid_record& a, const grid_record& b) { return a.date < b.date; });
  for (const grid_record& r : records) grid_file.write(r.bytes);

  ctl_entry entry;
  entry.fname = s.out;
  entry.src_code = s.code;
  entry.col0 = window->col0;
  entry.row0 = window->row0;
  entry.ncol = window->ncol;
  entry.nrow = window->nrow;
  entry.yy_first = records.front().date.year;
  entry.yy_last = records.back().date.year;
  for (const grid_record& r : records) {
    entry.yy_first = std::min(entry.yy_first, r.date.year);
    entry.yy_last = std::max(entry.yy_last, r.date.year);
  }
  std::string line;
  if (list_file != nullptr) {
    line = entry_line(entry);
    list_file->write(updated_control_list(list.text, match, line));
  }
  outputs.commit();

  // A line for each chart placed in a system other than the one GDAL reads
  // from it: --srs, or a statement of the file read here.
  std::string summary;
  for (const imported_chart& c : charts)
    if (c.srs_source != "the file") summary += printable(c.path) + ": CRS from " + c.srs_source + "\n";
  summary += printable(s.out) + ": " + std::to_string(charts.size()) + " chart" +
             (charts.size() == 1 ? "" : "s") + " imported";
  if (s.append) summary += " after " + std::to_string(kept_records) + " record(s) kept";
  summary += ", " + iso_text(records.front().date) + " to " + iso_text(records.back().date) + ", window " +
             window_text(*window) + ", code " + std::to_string(s.code) + "\n";
  if (list_file != nullptr) {
    summary +=
        printable(s.control) + ": entry " + (match ? "replaced" : "added") + ": " + printable(line) + "\n";
  }
  out.put(summary);
  out.flush();
}

}  // namespace icecomp::import
