// One chart taken at the grid's sample points (geodata/sample_grid.h),
// before the cells are reduced from them.
#pragma once

#include <gdal_priv.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/console.h"
#include "geodata/sample_points.h"
#include "import/chart_date.h"
#include "import/code_table.h"
#include "import/import_settings.h"
#include "threads/worker_pool.h"

namespace icecomp::import {

struct chart_samples {
  std::vector<double> known;     // per sample: 0..100 percent; NaN where not observed or unknown
  std::vector<uint8_t> unknown;  // per sample: 1 where the chart has ice of unknown concentration
  std::optional<civil_date> time_coordinate;  // a raster's own date, when it has one
  std::string srs_source;                     // where its system came from (chart_srs.h)
  std::vector<std::string> warnings;          // what placing it found, each naming the chart
  std::string layer_name;                     // a vector chart's layer, whose name may hold the date
};

// A vector chart: the polygons of one OGR layer by POLY_TYPE and their
// code (settings.field, default CT) through `codes`. Codes the table does
// not know leave their polygons unobserved and are named in one warning
// (an error with settings.strict). The samples are placed on `pool`.
chart_samples sample_vector_chart(const std::string& path, GDALDataset& dataset,
                                  const import_settings& settings, const code_table& codes,
                                  geodata::sample_point_cache& points, worker_pool& pool, console& con);

// A raster chart: one band, scaled to percent; nodata, flag values and
// values past 100 % after scaling are no observation. Values past 100 %
// that are not flags are counted in one warning (an error with
// settings.strict); a byte band without any scale whose values run past
// 100 to at most 250 is refused (0..250 steps of 0.4 %, most likely).
chart_samples sample_raster_chart(const std::string& path, GDALDataset& dataset,
                                  const import_settings& settings, geodata::sample_point_cache& points,
                                  worker_pool& pool, console& con);

// Opens a chart and samples it as the kind it is, on `pool`.
chart_samples sample_chart(const std::string& path, const import_settings& settings, const code_table& codes,
                           geodata::sample_point_cache& points, worker_pool& pool, console& con);

}  // namespace icecomp::import
