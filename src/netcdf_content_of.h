// What the run hands the NetCDF writer besides the store: the pieces of
// the settings, the counts and the mask that the file records.
#pragma once

#include <string>
#include <vector>

#include "base/month_period.h"
#include "base/region_mask.h"
#include "base/source_counts.h"
#include "netcdf/write_netcdf.h"
#include "settings/run_settings.h"

namespace icecomp {

// Where the run's outputs came from, for the NetCDF file's attributes; the
// time is taken when the run starts.
struct run_provenance {
  std::string command_line;
  std::string version;
  std::string created;
};

// The file's content for the complete `settings`: their months, counts of
// the period's years (none for an empty period) and, when it holds any
// region, `mask`, which must outlive the content.
netcdf_content netcdf_content_of(const run_settings& settings, const source_counts& counts,
                                 const std::vector<period_month>& months, const run_provenance& provenance,
                                 const region_mask& mask);

}  // namespace icecomp
