#include "run.h"

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/command_line.h"
#include "base/resource_failure.h"
#include "base/source_counts.h"
#include "base/warning.h"
#include "files/folder_locks.h"
#include "files/output_set.h"
#include "files/run_log.h"
#include "ingest/read_bld.h"
#include "ingest/read_grd.h"
#include "ingest/read_warnings.h"
#include "ingest/record_reader.h"
#include "modules/region_module.h"
#include "netcdf/netcdf_writer.h"
#include "netcdf_content_of.h"
#include "output/file_sizes.h"
#include "output/output_kind.h"
#include "output/write_grd.h"
#include "output/write_src_stat.h"
#include "output/write_tsv.h"
#include "series/region_series.h"
#include "series/region_series_csv.h"
#include "series/series_accumulator.h"
#include "series/series_csv.h"
#include "settings/idle_entries.h"
#include "settings/options.h"
#include "settings/read_ctl_list.h"
#include "settings/settings_log.h"
#include "store/composite_store.h"

namespace icecomp {

namespace {

// The run's data: what the readers fold in and the writers read out.
struct run_data {
  composite_store store;
  source_counts counts;
};

// The output files of the run, created (as temporaries) before the store
// is allocated, in the order they are written.
struct prepared_outputs {
  out_file* grids[kCompositeFiles.size()] = {};
  out_file* cpt[kCompositeFiles.size()] = {};
  std::string netcdf_path;  // the temporary libnetcdf writes, when asked for
  out_file* series = nullptr;
  out_file* region_series = nullptr;
};

// Opens the run log when it is asked for and writes its header lines.
run_log open_run_log(const run_settings& settings, output_set& outputs) {
  if (!settings.write_run_log()) return run_log();
  run_log log(outputs.create(settings.run_log_name, "run log"));
  log.line(header_line1(settings.nodata()));
  log.line(header_line2(settings.period));
  return log;
}

// Everything that can be known to fail before the work starts: every input
// is opened once, every output's temporary created and its room reserved,
// no output may be an input, and entries that cannot contribute are named.
prepared_outputs prepare(const run_settings& settings, const std::vector<period_month>& months,
                         output_set& outputs, const run_context& context, console& con) {
  for (const ctl_entry& entry : settings.entries) {
    in_file probe;
    probe.open(entry.fname, "regional grid file", context.fs);
  }
  if (!settings.no_archive) {
    for (const char* name : {kArchiveConcentrations, kArchiveSources}) {
      in_file probe;
      probe.open(name, "blended archive", context.fs);
    }
  }

  prepared_outputs files;
  for (size_t k = 0; k < kCompositeFiles.size(); ++k) {
    files.grids[k] = &outputs.create(settings.output_prefix + kCompositeFiles[k].grid_suffix,
                                     "byte-grid composite file", grid_file_size(months.size()));
  }
  if (settings.cpt() != cpt_variant::none) {
    for (size_t k = 0; k < kCompositeFiles.size(); ++k) {
      const composite_file& f = kCompositeFiles[k];
      files.cpt[k] = &outputs.create(settings.output_prefix + f.cpt_suffix, "CPT text composite file",
                                     cpt_file_size(months.size(), settings.nodata(), f.kind));
    }
  }

  if (!settings.netcdf_file.empty()) {
    require_output_folder(settings.netcdf_file, "NetCDF file");
    files.netcdf_path = outputs.create_path(settings.netcdf_file, "NetCDF file");
  }
  if (!settings.series_file.empty()) {
    require_output_folder(settings.series_file, "series file");
    files.series = &outputs.create(settings.series_file, "series file");
  }
  if (!settings.region_series_file.empty()) {
    require_output_folder(settings.region_series_file, "regional series file");
    files.region_series = &outputs.create(settings.region_series_file, "regional series file");
  }

  outputs.require_not_input(settings.control_list, "control list");
  for (const ctl_entry& entry : settings.entries)
    outputs.require_not_input(entry.fname, "regional grid file");
  if (!settings.no_archive) {
    outputs.require_not_input(kArchiveConcentrations, "blended archive");
    outputs.require_not_input(kArchiveSources, "blended archive");
  }
  if (!settings.regions_file.empty()) outputs.require_not_inside(settings.regions_file, "region mask");
  if (!settings.regions_names_file.empty())
    outputs.require_not_input(settings.regions_names_file, "region names");

  for (const std::string& text : idle_entry_warnings(settings.entries, settings.period)) warn(con, text);
  return files;
}

void ingest(const run_settings& settings, run_data& data, run_log& log, const run_context& context,
            worker_pool& pool, console& con) {
  for (const ctl_entry& entry : settings.entries) {
    const grid_file_result read =
        read_grd(entry, settings.period, settings.nodata(), data.store, data.counts, con, context.fs, pool);
    log.line(grid_count_line(entry.fname, read.taken));
    if (const auto text = tail_warning(entry.fname, read.tail_bytes)) warn(con, *text);
  }
  // A run from the regional files alone (--no-archive) says nothing of the
  // archive, not even its empty progress line.
  std::optional<archive_result> archive;
  if (!settings.no_archive) {
    archive =
        read_bld(kArchiveConcentrations, kArchiveSources, settings.period,
                 {settings.nodata(), settings.take_varsk()}, data.store, data.counts, con, context.fs, pool);
  }
  // The readers' buffers are kept from file to file; the writers need none.
  record_reader::release_kept_buffers();
  if (!archive) return;
  for (const std::string& text : archive_warnings(kArchiveConcentrations, kArchiveSources, *archive))
    warn(con, text);
}

void write_composites(const run_settings& settings, const run_data& data,
                      const std::vector<period_month>& months, const prepared_outputs& files,
                      output_set& outputs, worker_pool& pool, console& con,
                      month_companion* alongside_grids) {
  grid_files grids{};
  for (size_t k = 0; k < kCompositeFiles.size(); ++k)
    grids[static_cast<size_t>(kCompositeFiles[k].kind)] = files.grids[k];
  write_grids(grids, data.store, months, pool, alongside_grids);
  for (size_t k = 0; k < kCompositeFiles.size(); ++k) outputs.close(*files.grids[k]);
  if (settings.cpt() == cpt_variant::none) return;
  for (size_t k = 0; k < kCompositeFiles.size(); ++k) {
    const cpt_job job{data.store, months, settings.nodata(), kCompositeFiles[k].kind};
    if (settings.cpt() == cpt_variant::line_buffer) {
      write_tsv1(*files.cpt[k], job, pool, con);
    } else {
      write_tsv2(*files.cpt[k], job, pool, con);
    }
    outputs.close(*files.cpt[k]);
  }
}

// Every output folder of the run is locked before any input is read; what
// ended runs left there is removed, and said once.
void lock_output_folders(const run_settings& settings, output_set& outputs, console& con) {
  std::vector<std::string> names = {settings.output_prefix + kCompositeFiles[0].grid_suffix};
  if (settings.write_run_log()) names.push_back(settings.run_log_name);
  if (!settings.netcdf_file.empty()) names.push_back(settings.netcdf_file);
  if (!settings.series_file.empty()) names.push_back(settings.series_file);
  if (!settings.region_series_file.empty()) names.push_back(settings.region_series_file);
  for (const std::string& text : leftover_warnings(outputs.lock_folders(names))) warn(con, text);
  outputs.sync_to_disk(settings.sync_to_disk);
}

void run_sequence(run_settings& read, const run_provenance& provenance, output_set& outputs,
                  const run_context& context, console& con) {
  lock_output_folders(read, outputs, con);
  // One count for every pool of the run, the mask's placing included.
  const int threads = read.threads > 0 ? read.threads : context.threads;
  // The region mask is placed on a thread of its own while the inputs are
  // read; a missing mask ends the run here, before any file is created.
  std::optional<pending_region_mask> pending_mask;
  if (!read.regions_file.empty())
    pending_mask.emplace(read.regions_file, read.regions_names_file, read.regions_field, threads);
  run_log log = open_run_log(read, outputs);
  // Reading a control list that is this run's own log would find it intact
  // (the log is still a temporary), but the run could never be repeated.
  outputs.require_not_input(read.control_list, "control list");
  read.entries = read_ctl_list(read.control_list, context.fs);
  // From here on the settings are complete and stay as they are.
  const run_settings& settings = read;
  for (const ctl_entry& entry : settings.entries) log.line(entry_echo_line(entry));

  const std::vector<period_month> months = months_of_period(settings.period);
  const prepared_outputs files = prepare(settings, months, outputs, context, con);

  worker_pool pool(threads);
  run_data data;
  data.store.allocate(settings.period.yy_start, settings.period.yy_end);
  data.store.initialise(settings.nodata(), pool);
  if (pending_mask) pending_mask->start();
  ingest(settings, data, log, context, pool, con);
  if (log.on()) write_src_stat(log, data.counts, settings.period);

  // The mask, placed beside the reading, is needed from the finalisation on.
  static const region_mask no_mask;
  const region_mask& mask = pending_mask ? pending_mask->take(con) : no_mask;
  // The series sums each month slice right after its finalisation, while
  // its cells are still in the cache.
  series_accumulator series(months, settings.min_obs);
  region_accumulator regions(mask, months, settings.min_obs);
  composite_store::slice_visitor add_to_series;
  if (files.series != nullptr || files.region_series != nullptr) {
    const int32_t first_year = data.store.first_year();
    // The regional series' whole-grid row is the series' own.
    const bool by_region = files.region_series != nullptr, whole = files.series != nullptr || by_region;
    add_to_series = [&series, &regions, whole, by_region, first_year](int64_t month, const cell_stat* slice) {
      const int32_t yy = first_year + static_cast<int32_t>(month / kMonths);
      const int32_t mm = static_cast<int32_t>(month % kMonths) + 1;
      if (whole) series.add_if_in_period(yy, mm, slice);
      if (by_region) regions.add_if_in_period(yy, mm, slice);
    };
  }
  data.store.finalise(settings.nodata(), pool, add_to_series);

  // The NetCDF months are cut and deflated beside the byte grids' pass and
  // stored as each batch of grid records is written.
  std::optional<netcdf_content> netcdf_input;
  std::optional<netcdf_writer> netcdf;
  if (!files.netcdf_path.empty()) {
    netcdf_input.emplace(netcdf_content_of(settings, data.counts, months, provenance, mask));
    netcdf.emplace(files.netcdf_path, settings.netcdf_file, data.store, *netcdf_input, pool.threads() > 1);
  }
  write_composites(settings, data, months, files, outputs, pool, con, netcdf ? &*netcdf : nullptr);
  if (netcdf) netcdf->finish();
  if (files.series != nullptr) {
    files.series->write(series_csv(series));
    outputs.close(*files.series);
  }
  if (files.region_series != nullptr) {
    files.region_series->write(region_series_csv(series, regions));
    outputs.close(*files.region_series);
  }
  outputs.commit();
  con.flush();
}

}  // namespace

void run(std::span<const std::string_view> args, const run_context& context) {
  try {
    scanned_options options = read_options(args);
    switch (options.request) {
      case info_request::help:
        context.con.put(usage_text());
        return;
      case info_request::version:
        context.con.put(version_text());
        return;
      case info_request::none:
        break;
    }
    for (const std::string& text : options.warnings) warn(context.con, text);
    console quiet(console::kDiscard);
    console& con = options.settings.quiet ? quiet : context.con;

    run_provenance provenance;
    if (!options.settings.netcdf_file.empty()) {
      provenance = {shell_command_line("icecomp", args), version_number(), creation_time_utc()};
    }
    output_set outputs(context.fs);
    try {
      run_sequence(options.settings, provenance, outputs, context, con);
    } catch (...) {
      outputs.abandon();
      throw;
    }
  } catch (const std::bad_alloc&) {
    throw allocation_failure();
  } catch (const std::length_error&) {
    throw allocation_failure();
  }
}

}  // namespace icecomp
