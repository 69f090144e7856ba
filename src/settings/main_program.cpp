/*
 * Carries one job from the command line to closed output files. A single data_def passes through
 * the steps and holds the shared store: regional files are read in list order, then the blended
 * archive, and after finalisation the byte grids, the optional CPT texts and the optional NetCDF
 * file are written from it. The order matters, since the store has to be allocated and initialised
 * before the first read and finalised before the first grid is written.
 */
#include "settings/main_program.h"

#include <algorithm>
#include <cstdio>

#include "base/fatal_error.h"
#include "ingest/read_bld.h"
#include "ingest/read_grd.h"
#include "netcdf/write_netcdf.h"
#include "output/write_grd.h"
#include "output/write_src_stat.h"
#include "output/write_tsv.h"
#include "settings/init_params.h"
#include "settings/read_ctl_list.h"
#include "settings/usage.h"

namespace icecomp {

namespace {

struct output_name {
  int kind;
  const char* grd_suffix;
  const char* tsv_suffix;
};

// Each row pairs a kind with both of its suffixes, so the byte-grid loop and the CPT loop cover
// the same five composites in the same order.
constexpr output_name kOutputs[] = {
    {kind_mea, "_mea.dat", "_mea.tsv"}, {kind_num, "_num.dat", "_num.tsv"},
    {kind_max, "_max.dat", "_max.tsv"}, {kind_min, "_min.dat", "_min.tsv"},
    {kind_src, "_src.dat", "_src.tsv"},
};

// The NetCDF export, written under a temporary name and renamed when
// complete, so that a failed run leaves no half-written file.
void write_netcdf_output(data_def& s, std::span<const std::string_view> args, const std::string& created) {
  netcdf_content c;
  c.months = months_of_period(s.period());
  c.nodata = missing_code(s.nodata);
  c.min_obs = s.min_obs;
  c.deflate_level = s.netcdf_deflate;
  c.entries.assign(s.fn_ctl.begin(), s.fn_ctl.begin() + s.fn_ctl_num);
  c.archive_files = {"mosaic_blended.dat", "mosaic_blended.src"};
  c.counts_first_year = s.yy_start;
  c.counts_last_year = s.yy_end;
  // The years are clipped to those the counters hold. For an inverted period such as 2000 to 1990
  // the loop makes no pass and adds no counts.
  for (int32_t y = std::max(s.yy_start, kCounterFirstYear); y <= std::min(s.yy_end, kCounterLastYear); ++y) {
    for (int code = 0; code < kCounterCodes; ++code) c.counts.add(code, y, s.src_counter.at(code, y));
  }
  c.command_line = "icecomp";
  for (std::string_view a : args) {
    // Shown as a shell would take it back: quoted unless plainly safe.
    const bool plain = !a.empty() && a.find_first_of(" \t'\"\\$`;&|<>()*?[]#~") == std::string_view::npos;
    c.command_line.push_back(' ');
    if (!plain) c.command_line.push_back('\'');
    for (const char ch : a) {
      if (ch == '\'' && !plain) {
        // A single quote cannot stand inside single quotes, so the text is closed, an escaped
        // quote added and the text reopened: it's becomes 'it'\''s'.
        c.command_line.append("'\\''");
      } else {
        c.command_line.push_back(ch);
      }
    }
    if (!plain) c.command_line.push_back('\'');
  }
  // Eight leading characters and the line end make nine: "icecomp 1.0.0\n" has 14, so five are
  // kept, "1.0.0".
  c.version = version_text().substr(8, version_text().size() - 9);  // "icecomp X\n"
  c.created = created;

  // The temporary file lies beside the target because a rename cannot cross file systems.
  const std::string temp = s.fn_netcdf + ".part";
  try {
    write_netcdf(temp, s.fn_netcdf, s.pt, c, s.workers);
  } catch (...) {
    std::remove(temp.c_str());
    throw;
  }
  if (std::rename(temp.c_str(), s.fn_netcdf.c_str()) != 0) {
    std::remove(temp.c_str());
    fail("NetCDF file",
         "Error writing file '" + s.fn_netcdf + "': cannot rename the finished file into place");
  }
}

}  // namespace

void run_main_program(data_def& s, std::span<const std::string_view> args) {
  switch (init_params(s, args)) {
    case info_request::help:
      s.con.put(usage_text());
      return;
    case info_request::version:
      s.con.put(version_text());
      return;
    case info_request::none:
      break;
  }
  // Taken at the start, so that a bad SOURCE_DATE_EPOCH ends the run early.
  const std::string created = s.fn_netcdf.empty() ? std::string() : creation_time_utc();
  read_ctl_list(s);

  s.pt.allocate(s.yy_start, s.yy_end);
  s.pt.initialise(s.nodata, s.workers);
  s.src_counter.zero();

  const int32_t entries = s.fn_ctl_num;
  for (int32_t i = 0; i < entries; ++i) read_grd(s, s.fn_ctl[static_cast<size_t>(i)]);
  // These names are repeated in write_netcdf_output as the archive files of the export; change
  // both together.
  read_bld(s, "mosaic_blended.dat", "mosaic_blended.src");
  write_src_stat(s);
  s.pt.finalise(s.nodata, s.workers);

  for (const output_name& out : kOutputs) write_grd(s, s.fn_dat + out.grd_suffix, out.kind);
  if (s.key_tsv == 1 || s.key_tsv == 2) {
    for (const output_name& out : kOutputs) {
      if (s.key_tsv == 1) {
        write_tsv1(s, s.fn_dat + out.tsv_suffix, out.kind);
      } else {
        write_tsv2(s, s.fn_dat + out.tsv_suffix, out.kind);
      }
    }
  }

  if (!s.fn_netcdf.empty()) write_netcdf_output(s, args, created);

  // The last byte-grid file and the run log stay open to the end of the run.
  s.unit_dat.close();
  // This is reached even when key_params left the log unopened, so close has to accept a unit that
  // was never opened.
  s.unit_params.close();
  s.con.flush();
}

}  // namespace icecomp
