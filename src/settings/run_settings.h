// What the command line and the control list give a run. Read once, at the
// start, and never changed afterwards: every routine of the run gets the
// pieces of it that it uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/ctl_entry.h"
#include "base/min_obs.h"
#include "base/missing_code.h"
#include "base/month_period.h"
#include "base/netcdf_layout.h"

namespace icecomp {

// How the CPT text composites are written (-tsv): not at all, or by one of
// two writers whose files are identical.
enum class cpt_variant { none, line_buffer, records };

struct run_settings {
  // -i: the control list of regional grid files.
  std::string control_list = "ctl_ct.txt";
  // -o: every output file name begins with it.
  std::string output_prefix = "ct_blended";
  // The run log's name; it is written only when asked for (-p 1).
  std::string run_log_name = "params.txt";
  // -y: the composite period.
  composite_period period;
  // -9: the missing-value code.
  int16_t nodata_value = kDefaultNodata;
  // -p, -tsv, -varsk as given; only the values below switch anything.
  int32_t run_log_switch = 0;  // 1: write the run log
  int32_t cpt_switch = 0;      // 1 or 2: write the CPT files, by writer 1 or 2
  int32_t varsk_switch = 0;    // 1: take the archive's Varsk cells (raw byte 40)

  // --netcdf: the NetCDF-4 file to write ("" for none), its deflate level
  // (--netcdf-deflate, 0..9).
  std::string netcdf_file;
  int32_t netcdf_deflate = 1;
  // --netcdf-attr NAME=VALUE, in the order given: global attributes of it.
  std::vector<netcdf_attribute> netcdf_attributes;
  // --series: the CSV of the monthly extent and area ("" for none).
  std::string series_file;
  // --min-obs: a cell-month with fewer observations is empty in the NetCDF
  // file and the series (the byte grids and CPT files take one).
  int32_t min_obs = kDefaultMinObs;
  // --regions: the region mask ("" for none); --regions-names: a file of
  // code,name lines for a raster mask; --regions-field: the field of a
  // polygon mask that names each polygon's region; --region-series: the CSV
  // of the extent and area by region ("" for none).
  std::string regions_file;
  std::string regions_names_file;
  std::string regions_field;
  std::string region_series_file;
  // --threads: threads of the run's passes (0: the run's default, every
  // core the process may run on).
  int32_t threads = 0;
  // --quiet: no progress display.
  bool quiet = false;
  // --fsync: the outputs are synced to the disk before and after the commit.
  bool sync_to_disk = false;
  // --no-archive: the blended archive is neither opened nor read.
  bool no_archive = false;

  // The control entries, in list order (filled from the control list).
  std::vector<ctl_entry> entries;

  missing_code nodata() const { return missing_code(nodata_value); }
  bool write_run_log() const { return run_log_switch == 1; }
  bool take_varsk() const { return varsk_switch == 1; }
  cpt_variant cpt() const {
    return cpt_switch == 1   ? cpt_variant::line_buffer
           : cpt_switch == 2 ? cpt_variant::records
                             : cpt_variant::none;
  }
};

}  // namespace icecomp
