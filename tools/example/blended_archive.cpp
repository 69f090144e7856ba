/*
 * Builds the two archive files in step, so that the same offset in both belongs to the same date
 * and cell. For each record the date goes into the first 10 bytes of both buffers, draw_record
 * fills the grid behind the 12-byte header, and each buffer is written whole. The random choices
 * are keyed by the seed and the date, so a record does not depend on the records written before
 * it.
 */
#include "blended_archive.h"

#include <algorithm>
#include <array>

#include "archive_sources.h"
#include "byte_output.h"
#include "calendar.h"
#include "ice_field.h"
#include "no_observation.h"
#include "noisy_cells.h"
#include "random.h"

namespace icecomp_example {

namespace {

constexpr std::size_t row_bytes = grid_cols + 2;
// The header is 10 characters of date plus CR LF, and each row ends in CR LF too: 12 + 1442 x 181
// = 261014 bytes.
constexpr std::size_t record_bytes = 12 + row_bytes * archive_rows;

constexpr uint8_t archive_land = 127;
constexpr uint8_t archive_unobserved = 122;
constexpr int archive_marginal_zone = 250;
// The raw source byte of cells that no contributor supplied.
constexpr uint8_t no_contributor = 0;
// An unlisted contributor code that turns up in a few cells.
constexpr uint8_t stray_contributor = 15;

// Chances per 65536 for a sea cell.
constexpr unsigned stray_missing = 130;
constexpr unsigned stray_special = 65;
constexpr unsigned stray_unlisted = 33;  // each of no_contributor and stray_contributor

constexpr uint64_t archive_key = 0xa4c41e;

// Chance per 1000 that a 30-degree sector has no data in a month: large in
// the early years, small by 1971.
int gap_chance(int year) { return std::max(20, 450 - (year - 1901) * 6); }

// Days of the month of the records of a month: mid-month alone, or spread
// over the month when there are more.
std::array<int, 3> record_days(int per_month) {
  // The zeros only fill the array; the caller's loop stops after per_month entries and does not
  // read them.
  if (per_month == 1) return {15, 0, 0};
  if (per_month == 2) return {1, 16, 0};
  return {1, 11, 21};
}

// Both pointers address the first grid row, past the header, and need room for 181 rows. Every
// cell and row end is assigned, so nothing of the previous record survives in a reused buffer.
void draw_record(const geography& geo, uint64_t seed, bool noisy, int64_t day, uint8_t* conc, uint8_t* src) {
  const civil_date date = date_of_day(day);
  const ice_day field(seed, day);
  const archive_sources sources(seed, date.year, date.month);
  random_stream rng(hash_keys(seed, archive_key, static_cast<uint64_t>(day)));
  std::array<bool, 12> gap{};
  // The twelve gap draws come first in the stream; moving them would change every cell of the
  // record.
  for (bool& g : gap) g = rng.chance(gap_chance(date.year));
  const int winter = field.winter_weight();
  for (int row = 1; row <= archive_rows; ++row) {
    const int lat = latitude_centi(row);
    uint8_t* c_out = conc + static_cast<std::size_t>(row - 1) * row_bytes;
    uint8_t* s_out = src + static_cast<std::size_t>(row - 1) * row_bytes;
    for (int col = 1; col <= grid_cols; ++col) {
      uint8_t& c = c_out[col - 1];
      uint8_t& s = s_out[col - 1];
      noisy_cell scatter;
      if (noisy) scatter = draw_noisy_cell(seed, 0, day, col, row);
      // Land and gap cells leave the loop before the draw below, so a change in which cells are
      // skipped shifts the numbers of all later cells.
      if (geo.land(col, row) || scatter.land) {
        c = archive_land;
        s = no_contributor;
        continue;
      }
      if (gap[static_cast<std::size_t>(col - 1) / 120]) {
        c = archive_unobserved;
        s = no_contributor;
        continue;
      }
      const int sea = geo.sea(col, row);
      // One 64-bit number serves the whole cell: the low 16 bits pick a stray source, the next 16
      // a stray concentration, and the upper half supplies the details.
      const uint64_t bits = rng.next();
      const unsigned roll = static_cast<unsigned>(bits & 0xffff);
      s = sources.at(col, row, sea);
      // The source and concentration rolls are independent, so a stray source can sit beside an
      // ordinary value. Rolls 0..32 give no_contributor and 33..65 give stray_contributor.
      if (roll < stray_unlisted) {
        s = no_contributor;
      } else if (roll < 2 * stray_unlisted) {
        s = stray_contributor;
      }
      const unsigned other = static_cast<unsigned>((bits >> 16) & 0xffff);
      if (other < stray_missing) {
        c = no_observation_byte(archive_unobserved, bits >> 32);
        continue;
      }
      // Rolls 130..194 land here and give a special value from 101 to 110.
      if (other < stray_missing + stray_special) {
        c = static_cast<uint8_t>(101 + (bits >> 36) % 10);
        continue;
      }
      const int noise = static_cast<int>((bits >> 40) % 7) - 3;
      // A cell 1.00 degree north of the edge gets 10 + 80 x 100 / 250 = 42, give or take the noise
      // of up to 3.
      int value = concentration(lat - field.edge(col, sea), archive_marginal_zone, winter, noise);
      // In the winter half of the cycle, about a quarter of the icy coast cells become special
      // value 101, which the noise step below leaves alone.
      if (value > 0 && winter > 512 && geo.coast(col, row) && ((bits >> 48) & 3) == 0) value = 101;
      c = static_cast<uint8_t>(noisy && value <= 100 ? scatter.applied(value) : value);
    }
    c_out[grid_cols] = s_out[grid_cols] = '\r';
    c_out[grid_cols + 1] = s_out[grid_cols + 1] = '\n';
  }
}

}  // namespace

std::vector<file_summary> write_blended_archive(const std::string& dir, const geography& geo,
                                                const generator_options& options) {
  std::vector<uint8_t> conc(record_bytes);
  std::vector<uint8_t> src(record_bytes);
  // Set once: the date text covers bytes 0..9 only, and the grid starts at byte 12.
  conc[10] = src[10] = '\r';
  conc[11] = src[11] = '\n';
  byte_output conc_out(dir + "/mosaic_blended.dat");
  byte_output src_out(dir + "/mosaic_blended.src");
  file_summary conc_summary{"mosaic_blended.dat"};
  file_summary src_summary{"mosaic_blended.src"};

  const int per_month = options.size >= 3 ? 3 : (options.size >= 2 ? 2 : 1);
  const int last_year = std::min(options.last_year, last_archive_year);
  for (int year = options.first_year; year <= last_year; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int k = 0; k < per_month; ++k) {
        const civil_date date{year, month, record_days(per_month)[static_cast<std::size_t>(k)]};
        write_date_text(date, reinterpret_cast<char*>(conc.data()));
        write_date_text(date, reinterpret_cast<char*>(src.data()));
        draw_record(geo, options.seed, options.noisy, day_number(date), conc.data() + 12, src.data() + 12);
        conc_out.write(conc.data(), conc.size());
        src_out.write(src.data(), src.size());
        ++conc_summary.records;
        ++src_summary.records;
      }
    }
  }
  // Closing explicitly turns a failed final flush into an exception before any summary is
  // returned.
  conc_out.close();
  src_out.close();
  conc_summary.bytes = conc_out.bytes();
  src_summary.bytes = src_out.bytes();
  return {conc_summary, src_summary};
}

}  // namespace icecomp_example
