// The date of a dated record: ten characters, day in characters 1-2, month
// in 4-5, year in 7-10, any separator between them. Shared by the regional
// files and the blended archive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace icecomp {

struct record_date {
  int32_t day = 0;
  int32_t month = 0;
  int32_t year = 0;
};

// Reads day, month and year from `text` (kDateBytes characters) as decimal
// integers: blanks within a field are ignored, a field of blanks (or of a
// sign and blanks) is 0, and one sign is accepted before the first digit.
// Returns false when a field holds anything else.
bool parse_record_date(const char* text, record_date& date);

// "<file>: record <k> (date '<text>')", the where-line of an error in
// record k (1-based); bytes that are not printable ASCII are shown as '?'
// so the line stays one line.
std::string record_where(std::string_view file, int64_t record, const char* text);

// Parses the date of record `record` of `file`; a field that is not an
// integer ends the run with "Bad value during integer read".
record_date read_record_date(std::string_view file, int64_t record, const char* text);

// The store has months 1..12 only: any other month of a record that is
// about to be taken ends the run, naming the record.
void check_record_month(std::string_view file, int64_t record, const char* text, int32_t month);

}  // namespace icecomp
