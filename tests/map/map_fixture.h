// Small composites for the map tests: byte-grid files and a NetCDF file of
// two months whose cells are empty except for a few blocks of known values,
// and the decoding of the pictures drawn from them.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "map/map_layout.h"
#include "map/palette.h"

namespace icecomp::map::testing {

// A block of cells: 16 columns (4 degrees) by 8 rows (2 degrees) centred
// on (lon, lat), away from the graticule's lines and labels.
struct cell_block {
  double lon, lat;
  int mean, count, source;
};

// Four blocks over the hemisphere: mean 0, 100, 101 and 50; counts 1, 7, 3
// and 12; sources AARI (40), CIS (50), mixed (5) and NIC (60).
extern const std::array<cell_block, 4> kBlocks;
// A cell left empty in every fixture.
inline constexpr double kEmptyLon = 93.0, kEmptyLat = 63.0;

// Whether the cell of column i, row j (0-based) lies in the block.
bool in_block(const cell_block& block, int i, int j);

// Writes PREFIX_mea.dat ... _src.dat for 1971-02 and 1971-03 (the blocks in
// March only; February empty), empty cells holding the low byte of
// `nodata`. The count file is left out when `with_counts` is false.
void write_byte_grids(const std::string& prefix, int nodata = 122, bool with_counts = true);

// Writes the same two months as a NetCDF file (fill values for empty cells,
// flag_values/flag_meanings on `source`).
void write_netcdf(const std::string& path);

// A decoded PNG.
class png_image {
 public:
  explicit png_image(const std::string& path);
  png_image(const png_image&) = delete;
  png_image& operator=(const png_image&) = delete;
  ~png_image();
  bool ok() const;
  int width() const;
  int height() const;
  rgb at(int x, int y) const;
  // The pixels in the box whose colour is not the background / is `colour`.
  int count_not_background(const pixel_box& box) const;
  int count_colour(const pixel_box& box, rgb colour) const;
  // ... whose channels each lie within `tolerance` of `colour`.
  int count_near(const pixel_box& box, rgb colour, int tolerance) const;

 private:
  cairo_surface_t* surface_;
};

// The pixel under (lon, lat) on the layout, projected with PROJ here.
void pixel_of(const map_layout& layout, const char* crs, double lon, double lat, int& x, int& y);

}  // namespace icecomp::map::testing
