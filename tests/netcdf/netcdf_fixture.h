// A small finalised store with hand-set and random cells, and readers of the
// written file through libnetcdf, for the NetCDF export's tests.
#pragma once

#include <netcdf.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/month_period.h"
#include "netcdf/write_netcdf.h"
#include "store/composite_store.h"

namespace icecomp::testing {

// The store of the period 11/1950 .. 2/1951 (four months, across a year
// end), nodata 122, finalised: every cell of every month set from a fixed
// random sequence (about a third empty, the others 3 to 322 observations;
// sums that are mostly no whole multiple of the count; some means, minima
// and maxima of 101; sources of services, mixed, control code 100 and the
// archive bytes 128 and 200 passed through as codes -128 and -56), and
// the cells of `kFewCells` holding 1, 2 and 3 observations.
struct netcdf_fixture {
  composite_store store;
  worker_pool pool{4};
  netcdf_content content;

  netcdf_fixture();
};

// Cells (column, row) of month 1 with exactly 1, 2 and 3 observations.
struct few_cell {
  int i, j, num;
};
inline constexpr few_cell kFewCells[] = {{10, 5, 1}, {11, 5, 2}, {12, 5, 3}};

// An open file, closed at the end of the scope; every read asserts.
class nc_reader {
 public:
  explicit nc_reader(const std::string& path);
  ~nc_reader();
  nc_reader(const nc_reader&) = delete;
  nc_reader& operator=(const nc_reader&) = delete;

  int id() const { return id_; }
  int var(const std::string& name) const;  // -1 when absent
  size_t dim_length(const std::string& name) const;
  std::string text(const std::string& var, const std::string& att) const;  // "" when absent
  std::vector<double> doubles(const std::string& var, const std::string& att) const;
  std::vector<int8_t> bytes(const std::string& var) const;  // whole variable
  std::vector<uint8_t> ubytes(const std::string& var) const;
  std::vector<int16_t> shorts(const std::string& var) const;
  std::vector<double> values(const std::string& var) const;
  std::vector<long long> int64s(const std::string& var) const;

 private:
  int id_ = -1;
};

}  // namespace icecomp::testing
