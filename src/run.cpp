#include "run.h"

#include <string>
#include <vector>

#include "base/composite_store.h"
#include "base/output_set.h"
#include "base/run_log.h"
#include "base/source_counts.h"
#include "ingest/read_bld.h"
#include "ingest/read_grd.h"
#include "output/output_kind.h"
#include "output/write_grd.h"
#include "output/write_src_stat.h"
#include "output/write_tsv.h"
#include "settings/options.h"
#include "settings/read_ctl_list.h"
#include "settings/settings_log.h"

namespace icecomp {

namespace {

constexpr const char* kArchiveConcentrations = "mosaic_blended.dat";
constexpr const char* kArchiveSources = "mosaic_blended.src";

// The run's data: what the readers fold in and the writers read out.
struct run_data {
  composite_store store;
  source_counts counts;
};

// Opens the run log when it is asked for and writes its header lines.
run_log open_run_log(const run_settings& settings, output_set& outputs) {
  if (!settings.write_run_log()) return run_log();
  run_log log(outputs.create(settings.run_log_name, "run log"));
  log.line(header_line1(settings.nodata()));
  log.line(header_line2(settings.period));
  return log;
}

void ingest(const run_settings& settings, run_data& data, run_log& log, const run_context& context) {
  for (const ctl_entry& entry : settings.entries) {
    const int32_t taken =
        read_grd(entry, settings.period, settings.nodata(), data.store, data.counts, context.con, context.fs);
    log.line(grid_count_line(entry.fname, taken));
  }
  read_bld(kArchiveConcentrations, kArchiveSources, settings.period,
           {settings.nodata(), settings.take_varsk()}, data.store, data.counts, context.con, context.fs);
}

void write_composites(const run_settings& settings, const run_data& data, output_set& outputs,
                      worker_pool& pool, console& con) {
  const std::vector<period_month> months = months_of_period(settings.period);
  for (const composite_file& f : kCompositeFiles) {
    out_file& file = outputs.create(settings.output_prefix + f.grid_suffix, "byte-grid composite file");
    write_grd(file, data.store, months, f.kind, pool);
    outputs.close(file);
  }
  if (settings.cpt() == cpt_variant::none) return;
  for (const composite_file& f : kCompositeFiles) {
    out_file& file = outputs.create(settings.output_prefix + f.cpt_suffix, "CPT text composite file");
    const cpt_job job{data.store, months, settings.nodata(), f.kind};
    if (settings.cpt() == cpt_variant::line_buffer) {
      write_tsv1(file, job, pool, con);
    } else {
      write_tsv2(file, job, pool, con);
    }
    outputs.close(file);
  }
}

void run_sequence(run_settings& read, output_set& outputs, const run_context& context) {
  run_log log = open_run_log(read, outputs);
  read.entries = read_ctl_list(read.control_list, context.fs);
  // From here on the settings are complete and stay as they are.
  const run_settings& settings = read;
  for (const ctl_entry& entry : settings.entries) log.line(entry_echo_line(entry));

  worker_pool pool(context.threads);
  run_data data;
  data.store.allocate(settings.period.yy_start, settings.period.yy_end);
  data.store.initialise(settings.nodata(), pool);
  ingest(settings, data, log, context);
  if (log.on()) write_src_stat(log, data.counts, settings.period);
  data.store.finalise(settings.nodata(), pool);

  write_composites(settings, data, outputs, pool, context.con);
  outputs.close_all();
  context.con.flush();
}

}  // namespace

void run(std::span<const std::string_view> args, const run_context& context) {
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
  output_set outputs(context.fs);
  try {
    run_sequence(options.settings, outputs, context);
  } catch (...) {
    outputs.abandon();
    throw;
  }
}

}  // namespace icecomp
