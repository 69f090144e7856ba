#include "settings/main_program.h"

#include "settings/init_params.h"
#include "settings/read_ctl_list.h"
#include "settings/usage.h"
#include "ingest/read_bld.h"
#include "ingest/read_grd.h"
#include "output/write_grd.h"
#include "output/write_src_stat.h"
#include "output/write_tsv.h"

namespace icecomp {

namespace {

struct output_name {
  int kind;
  const char* grd_suffix;
  const char* tsv_suffix;
};

constexpr output_name kOutputs[] = {
    {kind_mea, "_mea.dat", "_mea.tsv"}, {kind_num, "_num.dat", "_num.tsv"},
    {kind_max, "_max.dat", "_max.tsv"}, {kind_min, "_min.dat", "_min.tsv"},
    {kind_src, "_src.dat", "_src.tsv"},
};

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
  read_ctl_list(s);

  s.pt.allocate(s.yy_start, s.yy_end);
  s.pt.initialise(s.nodata, s.workers);
  s.src_counter.zero();

  const int32_t entries = s.fn_ctl_num;
  for (int32_t i = 0; i < entries; ++i) read_grd(s, s.fn_ctl[static_cast<size_t>(i)]);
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

  // The last byte-grid file and the run log stay open to the end of the run.
  s.unit_dat.close();
  s.unit_params.close();
  s.con.flush();
}

}  // namespace icecomp
