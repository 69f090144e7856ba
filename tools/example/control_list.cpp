/*
 * Assembles the whole control list in memory, a block of comment lines and then a region comment
 * and an entry line per series, and writes it in one go. The series keep the order of the span,
 * which is the order of compositing.
 */
#include "control_list.h"

#include <cstdio>

#include "byte_output.h"

namespace icecomp_example {

namespace {

// Results are cut at 255 characters, and the arguments must match the pattern as for printf, so
// strings go in as char pointers.
std::string format(const char* pattern, auto... values) {
  char line[256];
  std::snprintf(line, sizeof line, pattern, values...);
  return line;
}

// An entry line in one of the forms people write them in.
std::string entry_line(const chart_series& s) {
  if (s.form == entry_form::quoted_commas) {
    return format("'%s', %d, %d, %d, %d, %d, %d, %d", s.file_name, s.col0, s.row0, s.ncol, s.nrow, s.code,
                  s.first_year, s.last_year);
  }
  // A name longer than 28 characters is not cut but pushes the columns right; the blanks in the
  // pattern still separate them.
  std::string line = format("%-28s %4d %4d %4d %4d %4d %5d %5d", s.file_name, s.col0, s.row0, s.ncol, s.nrow,
                            s.code, s.first_year, s.last_year);
  if (s.form == entry_form::with_note) line += "   weekly, all longitudes";
  return line;
}

}  // namespace

void write_control_list(const std::string& dir, std::span<const chart_series> series,
                        const generator_options& options) {
  // The file is opened in binary mode, so the line ends must be spelled out.
  const char* eol = "\r\n";
  std::string text;
  text += format("; Example input set: seed %llu, years %d..%d, size factor %g.",
                 static_cast<unsigned long long>(options.seed), options.first_year, options.last_year,
                 options.size);
  text += eol;
  text += "; One regional ice-chart grid file per line, composited in this order:";
  text += eol;
  text += ";   file  col0 row0 ncol nrow  source code  first and last year taken";
  text += eol;
  text += "; col0, row0: offsets into the 1440 x 180 composite grid (0.25 deg, 90.00 to 45.25 N);";
  text += eol;
  text += "; ncol, nrow: columns and rows of each record.";
  text += eol;
  for (const chart_series& s : series) {
    text += eol;
    text += "; ";
    text += s.region;
    text += eol;
    text += entry_line(s);
    text += eol;
  }
  byte_output out(dir + "/" + control_list_name);
  out.write(text);
  out.close();
}

}  // namespace icecomp_example
