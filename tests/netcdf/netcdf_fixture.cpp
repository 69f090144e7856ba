/*
 * Builds a small store with repeatable contents and reads an exported file back through libnetcdf.
 * The constructor writes sums into the cells, overwrites a few with fixed values and only then
 * finalises the store; tests pass the store and its content to the writer and open the result with
 * the reader. The array reads look up the variable's id, size a buffer from its dimensions and let
 * the library fill it. A failed open or array read is recorded as a non-fatal failure, so the test
 * runs on.
 */
#include "netcdf_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace icecomp::testing {

netcdf_fixture::netcdf_fixture() {
  const composite_period period{11, 1950, 2, 1951};
  store.allocate(period.yy_start, period.yy_end);
  store.initialise(missing_code(122), pool);
  content.months = months_of_period(period);

  // The standard fixes this engine's sequence, and plain remainders give the same cells with any
  // library, unlike the std distributions. One draw more or less shifts every later cell.
  std::mt19937 rng(20261231);
  // The archive bytes 128 and 200 passed through read -128 and -56.
  constexpr int8_t kCodes[] = {-128, -56, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  for (const period_month m : content.months) {
    cell_stat* slice = store.slice(m.mm, m.yy);
    for (int k = 0; k < kCells; ++k) {
      if (rng() % 3 == 0) continue;  // stays empty
      const int num = 3 + static_cast<int>(rng() % 320);
      const int lo = static_cast<int>(rng() % 102);
      // lo is at most 101, so the divisor is at least 1 and hi stays within lo..101. For lo = 101
      // the divisor is 1 and hi is 101 too.
      const int hi = lo + static_cast<int>(rng() % (102 - lo));
      // 322 x 101 keeps the sum below 32768.
      const int mean = lo + static_cast<int>(rng() % (hi - lo + 1));
      cell_stat& c = slice[k];
      c.num = static_cast<int16_t>(num);
      // Values lie within lo..hi, so the sum can exceed num x mean by up to
      // num - 1 where the mean lies below hi.
      c.mea = static_cast<int16_t>(num * mean + (mean < hi ? static_cast<int>(rng() % num) : 0));
      c.min = static_cast<int8_t>(lo);
      c.max = static_cast<int8_t>(hi);
      c.src = kCodes[rng() % std::size(kCodes)];
    }
  }
  // This is November 1950, the first month of the period, not January.
  const period_month first = content.months.front();
  for (const few_cell f : kFewCells) {
    cell_stat& c = store.at(f.i, f.j, first.mm, first.yy);
    // Runs after the random fill, which would otherwise replace these cells. The first value is a
    // sum: 303 over 3 observations gives a mean of exactly 101.
    c = cell_stat{static_cast<int16_t>(101 * f.num), static_cast<int16_t>(f.num), 101, 101, 40, 0};
  }
  // Until here mea holds sums, so every cell must be set before this call.
  store.finalise(missing_code(122), pool);

  content.nodata = missing_code(122);
  ctl_entry aari;
  aari.fname = "aari_barents.grd";
  aari.src_code = 40;
  aari.col0 = 60;
  aari.row0 = 20;
  aari.ncol = 340;
  aari.nrow = 80;
  aari.yy_first = 1933;
  aari.yy_last = 2006;
  ctl_entry other = aari;
  other.fname = "local_survey.grd";
  other.src_code = 100;
  other.yy_first = 1950;
  other.yy_last = 1960;
  content.entries = {aari, other};
  content.archive_files = {"mosaic_blended.dat", "mosaic_blended.src"};
  // Too large for 32 bits, so a narrower count on the way to the file would show.
  content.counts.add(40, 1950, 123456789012);
  content.counts.add(90, 1951, 7);
  content.counts.add(5, 1950, 99);  // mixed: no service column
  content.counts_first_year = 1950;
  content.counts_last_year = 1951;
  content.command_line = "icecomp -y 11,1950,2,1951 --netcdf out.nc";
  content.version = "1.0.0";
  content.created = "2026-12-31T12:00:00Z";
}

nc_reader::nc_reader(const std::string& path) {
  const int status = nc_open(path.c_str(), NC_NOWRITE, &id_);
  EXPECT_EQ(status, NC_NOERR) << nc_strerror(status) << ": " << path;
  // Keeps the destructor from closing a file that was never opened.
  if (status != NC_NOERR) id_ = -1;
}

nc_reader::~nc_reader() {
  if (id_ >= 0) nc_close(id_);
}

int nc_reader::var(const std::string& name) const {
  int v = -1;
  // NC_GLOBAL lets text and doubles read file-wide attributes through the same lookup.
  if (name == "") return NC_GLOBAL;
  return nc_inq_varid(id_, name.c_str(), &v) == NC_NOERR ? v : -1;
}

size_t nc_reader::dim_length(const std::string& name) const {
  int d = -1;
  size_t length = 0;
  EXPECT_EQ(nc_inq_dimid(id_, name.c_str(), &d), NC_NOERR) << name;
  EXPECT_EQ(nc_inq_dimlen(id_, d, &length), NC_NOERR) << name;
  return length;
}

std::string nc_reader::text(const std::string& var_name, const std::string& att) const {
  size_t length = 0;
  nc_type type = NC_NAT;
  const int v = var(var_name);
  // Only NC_CHAR attributes count as text; one of another type is reported like an absent one.
  if (nc_inq_att(id_, v, att.c_str(), &type, &length) != NC_NOERR || type != NC_CHAR) return "";
  std::string value(length, '\0');
  EXPECT_EQ(nc_get_att_text(id_, v, att.c_str(), value.data()), NC_NOERR);
  return value;
}

std::vector<double> nc_reader::doubles(const std::string& var_name, const std::string& att) const {
  size_t length = 0;
  const int v = var(var_name);
  // The library converts numeric attributes to double, so this serves byte, short and floating
  // types alike.
  if (nc_inq_attlen(id_, v, att.c_str(), &length) != NC_NOERR) return {};
  std::vector<double> value(length);
  EXPECT_EQ(nc_get_att_double(id_, v, att.c_str(), value.data()), NC_NOERR);
  return value;
}

namespace {

size_t var_size(int id, int v) {
  int ndims = 0;
  int dims[NC_MAX_VAR_DIMS];
  EXPECT_EQ(nc_inq_var(id, v, nullptr, nullptr, &ndims, dims, nullptr), NC_NOERR);
  // The product starts at 1, the size of a scalar. A dimension of length 0 makes it 0, as for an
  // empty period: 0 x 180 x 1440.
  size_t n = 1;
  for (int k = 0; k < ndims; ++k) {
    size_t length = 0;
    nc_inq_dimlen(id, dims[k], &length);
    n *= length;
  }
  return n;
}

}  // namespace

std::vector<int8_t> nc_reader::bytes(const std::string& name) const {
  const int v = var(name);
  std::vector<signed char> out(var_size(id_, v));
  if (!out.empty()) {
    EXPECT_EQ(nc_get_var_schar(id_, v, out.data()), NC_NOERR) << name;
  }
  return {out.begin(), out.end()};
}

std::vector<uint8_t> nc_reader::ubytes(const std::string& name) const {
  const int v = var(name);
  std::vector<unsigned char> out(var_size(id_, v));
  if (!out.empty()) {
    EXPECT_EQ(nc_get_var_uchar(id_, v, out.data()), NC_NOERR) << name;
  }
  return {out.begin(), out.end()};
}

std::vector<int16_t> nc_reader::shorts(const std::string& name) const {
  const int v = var(name);
  std::vector<short> out(var_size(id_, v));
  if (!out.empty()) {
    EXPECT_EQ(nc_get_var_short(id_, v, out.data()), NC_NOERR) << name;
  }
  return {out.begin(), out.end()};
}

std::vector<double> nc_reader::values(const std::string& name) const {
  const int v = var(name);
  std::vector<double> out(var_size(id_, v));
  if (!out.empty()) {
    EXPECT_EQ(nc_get_var_double(id_, v, out.data()), NC_NOERR) << name;
  }
  return out;
}

std::vector<long long> nc_reader::int64s(const std::string& name) const {
  const int v = var(name);
  std::vector<long long> out(var_size(id_, v));
  if (!out.empty()) {
    EXPECT_EQ(nc_get_var_longlong(id_, v, out.data()), NC_NOERR) << name;
  }
  return out;
}

}  // namespace icecomp::testing
