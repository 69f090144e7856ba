/*
 * Builds the charts that import tests feed to icecomp-import, runs the program on them and reads
 * single cells back from a record.
 */
#include "import_fixtures.h"

namespace icecomp::testing {

fixture_feature sigrid_polygon(const std::string& poly_type, const std::string& ct, const std::string& wkt) {
  return {wkt, {{"POLY_TYPE", poly_type}, {"CT", ct}}};
}

std::string box_polygon(const std::string& srs_wkt, double west, double south, double east, double north) {
  return "POLYGON ((" + lon_lat_box_ring(srs_wkt, west, south, east, north, 32) + "))";
}

void write_sigrid_chart(const std::string& path, const std::string& srs_wkt,
                        const std::vector<fixture_feature>& polygons) {
  polygon_layer_spec spec;
  spec.srs_wkt = srs_wkt;
  spec.field_names = {"POLY_TYPE", "CT"};
  spec.features = polygons;
  write_polygon_layer(path, spec);
}

run_result run_import(const std::vector<std::string>& args, const std::string& cwd) {
  return run_program(ICECOMP_IMPORT_EXE, args, cwd);
}

// Skips the 12 bytes of the date line, then whole rows of ncol cells and a two-byte line end.
// `column` and `row` count from 1, col0 and row0 from 0. Columns wrap: with col0 1439, column 1
// gives -1439, then 1, the second cell of its row.
int record_cell(std::string_view record, int col0, int row0, int ncol, int column, int row) {
  const int file_column = ((column - 1 - col0) % 1440 + 1440) % 1440;
  const size_t at = 12 + size_t(ncol + 2) * size_t(row - 1 - row0) + size_t(file_column);
  return static_cast<signed char>(record.at(at));
}

}  // namespace icecomp::testing
