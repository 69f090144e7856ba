// The NetCDF-4 export: one CF-1.8 / ACDD-1.3 file holding, for every month
// of the period, the mean, minimum, maximum, exact count and source of every
// cell, with the run's provenance in its attributes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ctl_entry.h"
#include "base/min_obs.h"
#include "base/missing_code.h"
#include "base/month_period.h"
#include "base/netcdf_layout.h"
#include "base/region_mask.h"
#include "base/source_counts.h"
#include "store/composite_store.h"
#include "threads/worker_pool.h"

namespace icecomp {

// What the file holds besides the store's cells.
struct netcdf_content {
  std::vector<period_month> months;          // the period's months, in order; the store holds their years
  missing_code nodata;                       // recorded in the attributes only: empty cells get _FillValue
  int min_obs = kDefaultMinObs;              // a cell-month with fewer observations is written as empty
  int deflate_level = 1;                     // 0 (no compression) .. 9
  std::vector<ctl_entry> entries;            // the control list, for flag_values and the `source` attribute
  std::vector<std::string> archive_files;    // the blended archive's files
  source_counts counts;                      // observations by source code and year
  int32_t counts_first_year = 0;             // the years of `counts` the file reports; none when
  int32_t counts_last_year = -1;             // last < first
  std::string command_line;                  // for `history`
  std::string version;                       // the tool's version
  std::string created;                       // ISO 8601 UTC time stamp, see creation_time_utc
  std::vector<netcdf_attribute> attributes;  // the user's global attributes, in order
  const region_mask* regions = nullptr;      // a region mask for the `region` variable, or none
};

// Creates `path` (replacing it) and writes the whole file. The month chunks
// are compressed on `pool` and written in order (netcdf/netcdf_writer.h
// writes them beside another pass over the store). Every failure throws
// fatal_error (status 2, where "NetCDF file"; 1 when the library ran out of
// memory) naming `display_name`, the name the user gave, or std::bad_alloc,
// and leaves no library handle open; what is at `path` then is incomplete
// and is the caller's to remove.
void write_netcdf(const std::string& path, const std::string& display_name, const composite_store& store,
                  const netcdf_content& content, worker_pool& pool);

// The creation time as "YYYY-MM-DDThh:mm:ssZ": from SOURCE_DATE_EPOCH
// (seconds since 1970-01-01 UTC) when it is set, so that two runs on the
// same inputs give identical files, else the clock. A value that is not a
// whole number of seconds in 0..253402300799 ends the run.
std::string creation_time_utc();

}  // namespace icecomp
