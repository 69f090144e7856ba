/*
 * Gathers the settings, counts, months, provenance and mask of a run into the one value that the
 * NetCDF writer takes.
 */
#include "netcdf_content_of.h"

#include "ingest/read_bld.h"

namespace icecomp {

netcdf_content netcdf_content_of(const run_settings& settings, const source_counts& counts,
                                 const std::vector<period_month>& months, const run_provenance& provenance,
                                 const region_mask& mask) {
  netcdf_content c;
  c.months = months;
  c.nodata = settings.nodata();
  c.min_obs = settings.min_obs;
  c.deflate_level = settings.netcdf_deflate;
  c.entries = settings.entries;
  if (!settings.no_archive) c.archive_files = {kArchiveConcentrations, kArchiveSources};
  c.counts = counts;
  c.counts_first_year = settings.period.yy_start;
  // An empty period (12,1970,1,1970 too) has no year of statistics.
  c.counts_last_year = months.empty() ? settings.period.yy_start - 1 : settings.period.yy_end;
  c.command_line = provenance.command_line;
  c.version = provenance.version;
  c.created = provenance.created;
  // Points at the caller's own object, so a temporary passed as `mask` would leave the content
  // dangling; null stands for a mask without regions.
  c.regions = mask.empty() ? nullptr : &mask;
  c.attributes = settings.netcdf_attributes;
  return c;
}

}  // namespace icecomp
