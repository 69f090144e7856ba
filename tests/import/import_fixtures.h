// SIGRID-3 charts and concentration rasters for the runs of icecomp-import,
// built with GDAL in the test.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gdal_fixtures/gdal_fixtures.h"
#include "support/test_support.h"

namespace icecomp::testing {

// A polygon of a SIGRID-3 chart.
fixture_feature sigrid_polygon(const std::string& poly_type, const std::string& ct, const std::string& wkt);

// A box on cell edges in longitude/latitude, projected into `srs_wkt` with
// densified edges, as a WKT polygon.
std::string box_polygon(const std::string& srs_wkt, double west, double south, double east, double north);

// Writes a SIGRID-3 shapefile (POLY_TYPE, CT) in `srs_wkt`.
void write_sigrid_chart(const std::string& path, const std::string& srs_wkt,
                        const std::vector<fixture_feature>& polygons);

run_result run_import(const std::vector<std::string>& args, const std::string& cwd);

// The cell (column, row) of a record of a regional grid file of window
// (col0, row0, ncol, nrow); -1 .. 127 as written.
int record_cell(std::string_view record, int col0, int row0, int ncol, int column, int row);

}  // namespace icecomp::testing
