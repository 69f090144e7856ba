/*
 * Builds one small ice data set in two formats from a single block table, and measures the
 * pictures drawn from it. Both writers hand march_cells a function per field, and it lays the
 * block values over an otherwise empty grid, so the byte grids and the NetCDF file differ in how
 * they mark empty cells but not in the block values. On the reading side, pixel_of turns a
 * position into pixel coordinates, and png_image gives the colour there or counts colours over a
 * box.
 */
#include "map_fixture.h"

#include <gtest/gtest.h>
#include <netcdf.h>
#include <proj.h>

#include <chrono>
#include <cmath>

#include "base/grid.h"
#include "support/test_support.h"

namespace icecomp::map::testing {

// The centres are multiples of 0.25 degrees, so the divisions in in_block come out exact. They
// also stay more than 2 degrees from longitude 0, because in_block does not wrap columns round the
// grid's edge.
const std::array<cell_block, 4> kBlocks = {{
    {45.0, 73.0, 0, 1, 40},
    {105.0, 66.0, 100, 7, 50},
    {195.0, 57.0, 101, 3, 5},
    {255.0, 75.0, 50, 12, 60},
}};

bool in_block(const cell_block& block, int i, int j) {
  const int ci = static_cast<int>(block.lon / 0.25);  // column whose west edge is the centre
  const int cj = static_cast<int>((90.0 - block.lat) / 0.25);
  // The upper bounds are exclusive. For the block at 45 E, 73 N, ci is 180 and cj is 68, which
  // gives columns 172 to 187 and rows 64 to 71.
  return i >= ci - 8 && i < ci + 8 && j >= cj - 4 && j < cj + 4;
}

namespace {

// The cells of one field for March: the block's value or `empty`.
template <class Field>
std::vector<int> march_cells(Field field, int empty) {
  std::vector<int> cells(kCells, empty);
  for (int j = 0; j < kRows; ++j) {
    for (int i = 0; i < kCols; ++i) {
      for (const cell_block& b : kBlocks) {
        // Should two blocks overlap, the later one in kBlocks wins.
        if (in_block(b, i, j)) cells[j * kCols + i] = field(b);
      }
    }
  }
  return cells;
}

std::vector<int8_t> as_bytes(const std::vector<int>& cells) {
  std::vector<int8_t> bytes(cells.size());
  for (size_t k = 0; k < cells.size(); ++k) bytes[k] = static_cast<int8_t>(cells[k]);
  return bytes;
}

// ASSERT_EQ needs a void function and returns only from this one: a failed call marks the test as
// failed, but the caller runs on to its next statement.
void check(int status) { ASSERT_EQ(status, NC_NOERR) << nc_strerror(status); }

}  // namespace

void write_byte_grids(const std::string& prefix, int nodata, bool with_counts) {
  // Keeps the low byte as a signed value: 122 stays 122, 200 becomes -56 and -1000 becomes 24.
  const int empty = static_cast<int8_t>(nodata);
  struct field {
    const char* suffix;
    int empty;
    int (*value)(const cell_block&);
  };
  // An empty count is 0 whatever nodata is. The maximum and minimum are the mean plus and minus 5,
  // held within 0 to 101: a mean of 100 gives 101 and 95, a mean of 0 gives 5 and 0.
  const field fields[] = {
      {"mea", empty, [](const cell_block& b) { return b.mean; }},
      {"num", 0, [](const cell_block& b) { return b.count; }},
      {"max", empty, [](const cell_block& b) { return std::min(101, b.mean + 5); }},
      {"min", empty, [](const cell_block& b) { return std::max(0, b.mean - 5); }},
      {"src", empty, [](const cell_block& b) { return b.source; }},
  };
  for (const field& f : fields) {
    if (!with_counts && std::string(f.suffix) == "num") continue;
    const std::string february = icecomp::testing::make_record(
        "15.02.1971", kCols, kRows, std::vector<int8_t>(kCells, static_cast<int8_t>(f.empty)));
    const std::string march =
        icecomp::testing::make_record("15.03.1971", kCols, kRows, as_bytes(march_cells(f.value, f.empty)));
    icecomp::testing::write_file(prefix + "_" + f.suffix + ".dat", february + march);
  }
}

void write_netcdf(const std::string& path) {
  int nc = -1;
  check(nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4, &nc));
  int time_dim, lat_dim, lon_dim;
  check(nc_def_dim(nc, "time", NC_UNLIMITED, &time_dim));
  check(nc_def_dim(nc, "lat", kRows, &lat_dim));
  check(nc_def_dim(nc, "lon", kCols, &lon_dim));
  int time_var, lat_var, lon_var;
  check(nc_def_var(nc, "time", NC_DOUBLE, 1, &time_dim, &time_var));
  // 21 is the length of the text without its terminating null, so it must change with the text.
  check(nc_put_att_text(nc, time_var, "units", 21, "days since 1900-01-01"));
  check(nc_def_var(nc, "lat", NC_FLOAT, 1, &lat_dim, &lat_var));
  check(nc_def_var(nc, "lon", NC_FLOAT, 1, &lon_dim, &lon_var));
  const int dims[3] = {time_dim, lat_dim, lon_dim};
  struct field {
    const char* name;
    nc_type type;
    int fill;
    int (*value)(const cell_block&);
  };
  // Here an empty count is the fill value -1, not 0 as in the byte grids. Keep `source` last:
  // vars[4] below takes its flag attributes, and vars and fields are walked by the same index.
  const field fields[] = {
      {"ice_conc", NC_BYTE, -1, [](const cell_block& b) { return b.mean; }},
      {"ice_conc_max", NC_BYTE, -1, [](const cell_block& b) { return std::min(101, b.mean + 5); }},
      {"ice_conc_min", NC_BYTE, -1, [](const cell_block& b) { return std::max(0, b.mean - 5); }},
      {"nobs", NC_SHORT, -1, [](const cell_block& b) { return b.count; }},
      {"source", NC_BYTE, -1, [](const cell_block& b) { return b.source; }},
  };
  std::vector<int> vars;
  for (const field& f : fields) {
    int var;
    check(nc_def_var(nc, f.name, f.type, 3, dims, &var));
    // NetCDF requires _FillValue to have the type of its variable, hence a branch for each type.
    if (f.type == NC_BYTE) {
      const signed char fill = static_cast<signed char>(f.fill);
      check(nc_put_att_schar(nc, var, "_FillValue", NC_BYTE, 1, &fill));
    } else {
      const short fill = static_cast<short>(f.fill);
      check(nc_put_att_short(nc, var, "_FillValue", NC_SHORT, 1, &fill));
    }
    vars.push_back(var);
  }
  // The file's own labels: one differs from the source table on purpose.
  const signed char flags[] = {5, 40, 50, 60};
  const std::string meanings = "mixed AARI_ice CIS NIC";
  check(nc_put_att_schar(nc, vars[4], "flag_values", NC_BYTE, 4, flags));
  check(nc_put_att_text(nc, vars[4], "flag_meanings", meanings.size(), meanings.c_str()));
  check(nc_enddef(nc));

  std::vector<float> lats(kRows), lons(kCols);
  for (int j = 0; j < kRows; ++j) lats[j] = 90.0f - 0.25f * j;
  for (int i = 0; i < kCols; ++i) lons[i] = 0.25f * i;
  check(nc_put_var_float(nc, lat_var, lats.data()));
  check(nc_put_var_float(nc, lon_var, lons.data()));
  using namespace std::chrono;
  const sys_days base = year{1900} / January / 1;
  // The two dates come to 25977 and 26005 days after the base date.
  const double days[2] = {static_cast<double>((sys_days{year{1971} / February / 15} - base).count()),
                          static_cast<double>((sys_days{year{1971} / March / 15} - base).count())};
  const size_t time_start = 0, time_count = 2;
  // The unlimited time dimension has no length until data is written, so the count of two months
  // is given explicitly.
  check(nc_put_vara_double(nc, time_var, &time_start, &time_count, days));
  for (size_t k = 0; k < vars.size(); ++k) {
    const std::vector<int> empty(kCells, fields[k].fill);
    const std::vector<int> march = march_cells(fields[k].value, fields[k].fill);
    for (size_t month = 0; month < 2; ++month) {
      const size_t start[3] = {month, 0, 0};
      const size_t count[3] = {1, kRows, kCols};
      // The library converts the ints to each variable's own type; all values here, from -1 to
      // 101, fit a signed byte.
      check(nc_put_vara_int(nc, vars[k], start, count, (month == 0 ? empty : march).data()));
    }
  }
  check(nc_close(nc));
}

// On failure cairo returns a surface in an error state, not a null pointer, so the destructor can
// destroy it either way. Check ok() before reading pixels.
png_image::png_image(const std::string& path) : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
png_image::~png_image() { cairo_surface_destroy(surface_); }
bool png_image::ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
int png_image::width() const { return cairo_image_surface_get_width(surface_); }
int png_image::height() const { return cairo_image_surface_get_height(surface_); }

rgb png_image::at(int x, int y) const {
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  // Rows are stride bytes apart, which may be more than 4 * width. Each pixel is a native-endian
  // 32-bit word with red in bits 16 to 23, so 0xFF102030 gives 0x10, 0x20, 0x30; the top byte is
  // dropped. Coordinates are not checked, so x and y must lie inside the picture.
  const uint32_t p = *reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride + 4 * x);
  return rgb{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
}

int png_image::count_not_background(const pixel_box& box) const {
  int n = 0;
  // Fractions are cut off and the far edges excluded: a box from 10.7 to 20.3 covers pixels 10 to
  // 19. The box is clipped at the picture's right and bottom only, so it must not start at
  // negative coordinates.
  for (int y = static_cast<int>(box.y); y < static_cast<int>(box.bottom()) && y < height(); ++y) {
    for (int x = static_cast<int>(box.x); x < static_cast<int>(box.right()) && x < width(); ++x) {
      n += !(at(x, y) == kBackgroundColour);
    }
  }
  return n;
}

int png_image::count_colour(const pixel_box& box, rgb colour) const {
  int n = 0;
  for (int y = static_cast<int>(box.y); y < static_cast<int>(box.bottom()) && y < height(); ++y) {
    for (int x = static_cast<int>(box.x); x < static_cast<int>(box.right()) && x < width(); ++x) {
      n += at(x, y) == colour;
    }
  }
  return n;
}

int png_image::count_near(const pixel_box& box, rgb colour, int tolerance) const {
  int n = 0;
  for (int y = static_cast<int>(box.y); y < static_cast<int>(box.bottom()) && y < height(); ++y) {
    for (int x = static_cast<int>(box.x); x < static_cast<int>(box.right()) && x < width(); ++x) {
      const rgb p = at(x, y);
      // All three channels must pass on their own: with a tolerance of 3, a channel of 200 matches
      // 203 but not 204.
      n += std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
           std::abs(p.b - colour.b) <= tolerance;
    }
  }
  return n;
}

void pixel_of(const map_layout& layout, const char* crs, double lon, double lat, int& x, int& y) {
  PJ_CONTEXT* context = proj_context_create();
  PJ* raw = proj_create_crs_to_crs(context, "EPSG:4326", crs, nullptr);
  ASSERT_NE(raw, nullptr);
  // EPSG:4326 puts latitude first; the normalized transform takes longitude first, as passed
  // below. It is a new object, so both it and raw are destroyed, before their context.
  PJ* transform = proj_normalize_for_visualization(context, raw);
  const PJ_COORD c = proj_trans(transform, PJ_FWD, proj_coord(lon, lat, 0, 0));
  // floor, unlike a bare cast, sends a point just left of or above the picture to -1 and not to
  // pixel 0.
  x = static_cast<int>(std::floor(layout.pixel_x(c.xy.x)));
  y = static_cast<int>(std::floor(layout.pixel_y(c.xy.y)));
  proj_destroy(transform);
  proj_destroy(raw);
  proj_context_destroy(context);
}

}  // namespace icecomp::map::testing
