// The NetCDF export written from a small store and read back through
// libnetcdf: every cell of every variable, the blanking by min_obs, the
// metadata, the empty period, identical files under SOURCE_DATE_EPOCH, the
// errors, and the writer's reuse of its sets.
#include "netcdf/write_netcdf.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "base/grid_geometry.h"
#include "base/netcdf_layout.h"
#include "netcdf/netcdf_writer.h"
#include "netcdf_fixture.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::expect_fatal;
using testing::kFewCells;
using testing::nc_reader;
using testing::netcdf_fixture;
using testing::read_file;
using testing::scratch_dir;

struct layout_case {
  int min_obs;
  int deflate;
};

class CellValues : public ::testing::TestWithParam<layout_case> {};

// A concentration as the file holds it, and its status bit.
uint8_t file_concentration(int value, uint8_t bit, uint8_t& status) {
  if (value == 101) {
    status |= bit;
    return kConcentrationFill;
  }
  return static_cast<uint8_t>(value);
}

// Every cell of every month and variable against the store: where the cell
// has min_obs observations or more, the rounded mean, the minimum and the
// maximum (each empty where it was 101, with its status bit set) and the
// source; _FillValue otherwise; the exact count in nobs everywhere.
TEST_P(CellValues, EveryCellOfEveryVariable) {
  netcdf_fixture fx;
  fx.content.min_obs = GetParam().min_obs;
  fx.content.deflate_level = GetParam().deflate;
  scratch_dir dir;
  const std::string path = dir.file("out.nc");
  write_netcdf(path, "out.nc", fx.store, fx.content, fx.pool);

  nc_reader nc(path);
  const auto conc = nc.ubytes("ice_conc");
  const auto lo = nc.ubytes("ice_conc_min");
  const auto hi = nc.ubytes("ice_conc_max");
  const auto status = nc.ubytes("ice_conc_status");
  const auto src = nc.shorts("source");
  const auto nobs = nc.shorts("nobs");
  ASSERT_EQ(conc.size(), fx.content.months.size() * kCells);
  ASSERT_EQ(nobs.size(), conc.size());
  int above_255 = 0, blanked = 0, empty = 0, rounded_up = 0, special = 0, codes_read = 0;
  for (size_t m = 0; m < fx.content.months.size(); ++m) {
    const cell_stat* slice = fx.store.slice(fx.content.months[m].mm, fx.content.months[m].yy);
    for (int k = 0; k < kCells; ++k) {
      const cell_stat& c = slice[k];
      const size_t at = m * kCells + static_cast<size_t>(k);
      ASSERT_EQ(nobs[at], c.num) << "month " << m << " cell " << k;
      above_255 += c.num > 255;
      empty += c.num == 0;
      if (c.num >= GetParam().min_obs) {
        // The store's sum is gone; the fixture's sums are num x mean + rest.
        uint8_t flags = 0;
        ASSERT_EQ(conc[at], file_concentration(rounded_mean(c), kStatusMeanSpecial, flags))
            << "month " << m << " cell " << k;
        ASSERT_EQ(lo[at], file_concentration(c.min, kStatusMinimumSpecial, flags)) << "cell " << k;
        ASSERT_EQ(hi[at], file_concentration(c.max, kStatusMaximumSpecial, flags)) << "cell " << k;
        ASSERT_EQ(status[at], flags) << "month " << m << " cell " << k;
        ASSERT_EQ(src[at], c.src) << "month " << m << " cell " << k;
        codes_read += c.src == -128;
        ASSERT_LE(conc[at] == kConcentrationFill ? 0 : conc[at], 100);
        rounded_up += c.round_up;
        special += flags != 0;
      } else {
        blanked += c.num > 0;
        for (const auto* v : {&conc, &lo, &hi, &status}) ASSERT_EQ((*v)[at], 255) << "cell " << k;
        ASSERT_EQ(src[at], kSourceFill) << "cell " << k;
      }
    }
  }
  EXPECT_GT(above_255, 1000);
  EXPECT_GT(empty, 1000);
  EXPECT_GT(rounded_up, 1000);
  EXPECT_GT(special, 1000);
  // The code -128 (archive byte 128) is a value apart from the fill.
  EXPECT_GT(codes_read, 1000);
  // The random cells hold at least 1 observation, so only the hand-set
  // ones fall below a min_obs of 3.
  EXPECT_EQ(blanked, GetParam().min_obs == 3 ? 2 : 0);
  for (const testing::few_cell f : kFewCells) {
    const size_t at = static_cast<size_t>((f.j - 1) * kCols + (f.i - 1));
    EXPECT_EQ(nobs[at], f.num);
    EXPECT_EQ(conc[at], kConcentrationFill);
    EXPECT_EQ(status[at], f.num >= GetParam().min_obs ? 7 : kStatusFill);
  }
}

INSTANTIATE_TEST_SUITE_P(LevelsAndRules, CellValues,
                         ::testing::Values(layout_case{1, 1}, layout_case{3, 1}, layout_case{1, 0},
                                           layout_case{3, 9}),
                         [](const auto& info) {
                           return "min_obs_" + std::to_string(info.param.min_obs) + "_deflate_" +
                                  std::to_string(info.param.deflate);
                         });

TEST(NetcdfMetadata, DimensionsCoordinatesAndAttributes) {
  netcdf_fixture fx;
  fx.content.min_obs = 2;
  scratch_dir dir;
  const std::string path = dir.file("out.nc");
  write_netcdf(path, "out.nc", fx.store, fx.content, fx.pool);
  nc_reader nc(path);

  EXPECT_EQ(nc.dim_length("time"), 4u);
  EXPECT_EQ(nc.dim_length("lat"), 180u);
  EXPECT_EQ(nc.dim_length("lon"), 1440u);
  EXPECT_EQ(nc.dim_length("nv"), 2u);
  EXPECT_EQ(nc.dim_length("year"), 2u);
  EXPECT_EQ(nc.dim_length("service"), 9u);

  // 1950-11-15 is day 18580 after 1900-01-01; the bounds are the first days
  // of the month and of the next, across the year end.
  EXPECT_EQ(nc.values("time"), (std::vector<double>{18580, 18610, 18641, 18672}));
  EXPECT_EQ(nc.values("time_bnds"),
            (std::vector<double>{18566, 18596, 18596, 18627, 18627, 18658, 18658, 18686}));
  const auto lat = nc.values("lat");
  const auto lat_bnds = nc.values("lat_bnds");
  // Coordinates at the cells' centres, the bounds at their edges.
  EXPECT_EQ(lat.front(), 89.875);
  EXPECT_EQ(lat.back(), 45.125);
  EXPECT_EQ(lat_bnds[0], 90.0);
  EXPECT_EQ(lat_bnds[1], 89.75);
  EXPECT_EQ(lat_bnds.back(), 45.0);
  const auto lon = nc.values("lon");
  const auto lon_bnds = nc.values("lon_bnds");
  EXPECT_EQ(lon.front(), 0.125);
  EXPECT_EQ(lon.back(), 359.875);
  EXPECT_EQ(lon_bnds[0], 0.0);
  EXPECT_EQ(lon_bnds.back(), 360.0);
  // Bounds take their units and calendar from their coordinates.
  for (const char* var : {"time_bnds", "lat_bnds", "lon_bnds"}) {
    EXPECT_EQ(nc.text(var, "units"), "") << var;
    EXPECT_EQ(nc.text(var, "calendar"), "") << var;
  }
  // The area of every cell on the sphere, m², from the one geometry.
  const auto area = nc.values("cell_area");
  ASSERT_EQ(area.size(), size_t{kCells});
  EXPECT_EQ(area[0], cell_area_m2(1));
  EXPECT_EQ(area[kCells - 1], cell_area_m2(180));
  EXPECT_EQ(area[90 * kCols + 700], cell_area_m2(91));

  struct text_att {
    const char* var;
    const char* name;
    const char* value;
  };
  const text_att kTexts[] = {
      {"time", "standard_name", "time"},
      {"time", "units", "days since 1900-01-01"},
      {"time", "calendar", "standard"},
      {"time", "axis", "T"},
      {"time", "bounds", "time_bnds"},
      {"lat", "standard_name", "latitude"},
      {"lat", "units", "degrees_north"},
      {"lat", "axis", "Y"},
      {"lat", "bounds", "lat_bnds"},
      {"lon", "standard_name", "longitude"},
      {"lon", "units", "degrees_east"},
      {"lon", "axis", "X"},
      {"lon", "bounds", "lon_bnds"},
      {"crs", "grid_mapping_name", "latitude_longitude"},
      {"ice_conc", "standard_name", "sea_ice_area_fraction"},
      {"ice_conc", "units", "%"},
      {"ice_conc", "cell_methods", "time: mean"},
      {"ice_conc", "ancillary_variables", "ice_conc_status ice_conc_min ice_conc_max nobs source"},
      {"ice_conc_status", "standard_name", "status_flag"},
      {"ice_conc_status", "flag_meanings", "mean_special_value minimum_special_value maximum_special_value"},
      {"cell_area", "standard_name", "cell_area"},
      {"cell_area", "long_name", "area of the cell on the WGS 84 ellipsoid"},
      {"cell_area", "units", "m2"},
      {"year", "units", "1"},
      {"service", "units", "1"},
      {"ice_conc_min", "cell_methods", "time: minimum"},
      {"ice_conc_max", "cell_methods", "time: maximum"},
      {"nobs", "long_name", "number of observations"},
      {"source", "flag_meanings",
       "archive_code_128 archive_code_200 mixed_sources DMI JMA BSIM AARI CIS NIC JIC NAVO Varsk source_100"},
      {"service", "flag_meanings", "DMI JMA BSIM AARI CIS NIC JIC NAVO Varsk"},
      {"", "Conventions", "CF-1.8, ACDD-1.3"},
      {"", "date_created", "2026-12-31T12:00:00Z"},
      {"", "history", "2026-12-31T12:00:00Z icecomp 1.0.0: icecomp -y 11,1950,2,1951 --netcdf out.nc"},
      {"", "time_coverage_start", "1950-11-01T00:00:00Z"},
      {"", "time_coverage_end", "1951-03-01T00:00:00Z"},
      {"", "time_coverage_duration", "P4M"},
      {"", "product_version", "1.0.0"},
      {"", "geospatial_bounds", "POLYGON ((45 -180, 45 180, 90 180, 90 -180, 45 -180))"},
      {"", "geospatial_bounds_crs", "EPSG:4326"},
  };
  for (const text_att& a : kTexts) EXPECT_EQ(nc.text(a.var, a.name), a.value) << a.var << ":" << a.name;
  for (const char* var : {"ice_conc", "ice_conc_min", "ice_conc_max", "nobs", "source"}) {
    EXPECT_EQ(nc.text(var, "grid_mapping"), "crs") << var;
  }
  for (const char* var : {"ice_conc", "ice_conc_min", "ice_conc_max"}) {
    EXPECT_EQ(nc.doubles(var, "_FillValue"), std::vector<double>{255}) << var;
    EXPECT_EQ(nc.doubles(var, "valid_range"), (std::vector<double>{0, 100})) << var;
    EXPECT_EQ(nc.text(var, "cell_measures"), "area: cell_area") << var;
    nc_type type = NC_NAT;
    ASSERT_EQ(nc_inq_vartype(nc.id(), nc.var(var), &type), NC_NOERR);
    EXPECT_EQ(type, NC_UBYTE) << var;
  }
  // source is 16-bit, its fill outside every code a byte can hold.
  EXPECT_EQ(nc.doubles("source", "_FillValue"), std::vector<double>{-32768});
  for (const char* var : {"nobs", "source"}) {
    nc_type type = NC_NAT;
    ASSERT_EQ(nc_inq_vartype(nc.id(), nc.var(var), &type), NC_NOERR);
    EXPECT_EQ(type, NC_SHORT) << var;
    int endian = 0;
    ASSERT_EQ(nc_inq_var_endian(nc.id(), nc.var(var), &endian), NC_NOERR);
    EXPECT_EQ(endian, NC_ENDIAN_LITTLE) << var;
  }
  EXPECT_EQ(nc.doubles("ice_conc_status", "_FillValue"), std::vector<double>{255});
  EXPECT_EQ(nc.doubles("ice_conc_status", "flag_masks"), (std::vector<double>{1, 2, 4}));
  EXPECT_EQ(nc.values("service"), (std::vector<double>{10, 20, 30, 40, 50, 60, 70, 80, 90}));
  EXPECT_FALSE(nc.text("", "title").empty());
  EXPECT_FALSE(nc.text("", "summary").empty());
  const std::string source = nc.text("", "source");
  EXPECT_NE(source.find(
                "file 'aari_barents.grd', code 40, window col0 60 row0 20 ncol 340 nrow 80, years 1933-2006"),
            std::string::npos)
      << source;
  EXPECT_NE(source.find("'mosaic_blended.dat' 'mosaic_blended.src'"), std::string::npos) << source;
  EXPECT_EQ(nc.doubles("", "geospatial_lat_min"), std::vector<double>{45});
  EXPECT_EQ(nc.doubles("", "geospatial_lat_max"), std::vector<double>{90});
  EXPECT_EQ(nc.doubles("", "geospatial_lon_min"), std::vector<double>{0});
  EXPECT_EQ(nc.doubles("", "geospatial_lon_max"), std::vector<double>{360});
  EXPECT_EQ(nc.doubles("", "nodata"), std::vector<double>{122});
  EXPECT_EQ(nc.doubles("", "min_obs"), std::vector<double>{2});
  EXPECT_EQ(nc.doubles("crs", "semi_major_axis"), std::vector<double>{6378137.0});
  EXPECT_EQ(nc.doubles("crs", "inverse_flattening"), std::vector<double>{298.257223563});
  EXPECT_EQ(nc.doubles("source", "flag_values"),
            (std::vector<double>{-128, -56, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  nc_type flag_type = NC_NAT;
  ASSERT_EQ(nc_inq_atttype(nc.id(), nc.var("source"), "flag_values", &flag_type), NC_NOERR);
  EXPECT_EQ(flag_type, NC_SHORT);

  // The statistics by year and service (the mixed code has no column).
  EXPECT_EQ(nc.values("year"), (std::vector<double>{1950, 1951}));
  std::vector<long long> counts(18, 0);
  counts[3] = 123456789012;  // AARI (code 40, the fourth by code) 1950
  counts[9 + 8] = 7;         // Varsk 1951
  EXPECT_EQ(nc.int64s("obs_per_source"), counts);

  // Chunks of one month, shuffle and deflate at the default level 1.
  for (const char* var : {"ice_conc", "nobs", "source", "ice_conc_status"}) {
    int storage = -1;
    size_t chunk[3] = {0, 0, 0};
    ASSERT_EQ(nc_inq_var_chunking(nc.id(), nc.var(var), &storage, chunk), NC_NOERR);
    EXPECT_EQ(storage, NC_CHUNKED);
    EXPECT_EQ(chunk[0], 1u);
    EXPECT_EQ(chunk[1], 180u);
    EXPECT_EQ(chunk[2], 1440u);
    int shuffle = 0, deflate = 0, level = 0;
    ASSERT_EQ(nc_inq_var_deflate(nc.id(), nc.var(var), &shuffle, &deflate, &level), NC_NOERR);
    EXPECT_EQ(shuffle, 1) << var;
    EXPECT_EQ(deflate, 1) << var;
    EXPECT_EQ(level, 1) << var;
  }
}

TEST(NetcdfEmptyPeriod, ValidFileWithNoMonth) {
  composite_store store;
  store.allocate(1960, 1959);
  worker_pool pool(2);
  netcdf_content content;
  content.created = "2026-12-31T12:00:00Z";
  scratch_dir dir;
  const std::string path = dir.file("empty.nc");
  write_netcdf(path, "empty.nc", store, content, pool);
  nc_reader nc(path);
  EXPECT_EQ(nc.dim_length("time"), 0u);
  EXPECT_EQ(nc.dim_length("year"), 0u);
  EXPECT_EQ(nc.dim_length("lat"), 180u);
  EXPECT_TRUE(nc.ubytes("ice_conc").empty());
  EXPECT_EQ(nc.values("lon").size(), 1440u);
  EXPECT_EQ(nc.text("", "time_coverage_start"), "");
}

TEST(NetcdfCreationTime, FromSourceDateEpochOrTheClock) {
  struct env_case {
    const char* value;
    const char* stamp;  // nullptr: the run ends
  };
  const env_case kCases[] = {
      {"0", "1970-01-01T00:00:00Z"},
      {"1700000000", "2023-11-14T22:13:20Z"},
      {"951782400", "2000-02-29T00:00:00Z"},
      {"253402300799", "9999-12-31T23:59:59Z"},
      {"", nullptr},
      {"-1", nullptr},
      {"12a", nullptr},
      {"1.5", nullptr},
      {"253402300800", nullptr},
  };
  for (const env_case& c : kCases) {
    setenv("SOURCE_DATE_EPOCH", c.value, 1);
    if (c.stamp != nullptr) {
      EXPECT_EQ(creation_time_utc(), c.stamp) << c.value;
    } else {
      const fatal_error e = expect_fatal([] { creation_time_utc(); });
      EXPECT_NE(e.where().find("SOURCE_DATE_EPOCH"), std::string::npos) << c.value;
    }
  }
  unsetenv("SOURCE_DATE_EPOCH");
  const std::string now = creation_time_utc();
  ASSERT_EQ(now.size(), 20u);
  EXPECT_GE(now, "2026-");
}

TEST(NetcdfReproducible, SameInputsSameBytes) {
  setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
  scratch_dir dir;
  for (const char* name : {"a.nc", "b.nc"}) {
    // A second apart, so that any time stamp of the clock would show.
    if (name[0] == 'b') std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    netcdf_fixture fx;
    fx.content.created = creation_time_utc();
    write_netcdf(dir.file(name), name, fx.store, fx.content, fx.pool);
  }
  unsetenv("SOURCE_DATE_EPOCH");
  const std::string a = read_file(dir.file("a.nc"));
  EXPECT_GT(a.size(), 10000u);
  EXPECT_TRUE(a == read_file(dir.file("b.nc")));
}

TEST(NetcdfErrors, FileThatCannotBeCreatedNamesTheGivenName) {
  netcdf_fixture fx;
  scratch_dir dir;
  const fatal_error e = expect_fatal(
      [&] { write_netcdf(dir.file("missing/x.nc.tmp"), "out/x.nc", fx.store, fx.content, fx.pool); });
  EXPECT_EQ(e.status(), 2);
  EXPECT_EQ(e.where(), "NetCDF file");
  EXPECT_EQ(e.message(), "File 'out/x.nc' does not exist");
}

// Writes under a file size limit of 200 kB (as a full disk would stop it)
// and returns the exit status main would give, its two lines on stderr.
int write_under_size_limit(const std::string& path) {
  netcdf_fixture fx;
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{200000, 200000};
  setrlimit(RLIMIT_FSIZE, &limit);
  try {
    write_netcdf(path, "x.nc", fx.store, fx.content, fx.pool);
  } catch (const fatal_error& e) {
    std::fprintf(stderr, "%s\n%s\n", e.where().c_str(), e.message().c_str());
    return e.status();
  }
  return 0;
}

// A write that fails on the way ends the run naming the file.
TEST(NetcdfErrors, FailedWriteNamesTheFile) {
  // A fresh process, where the writer is HDF5's first user as in a run.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  scratch_dir dir;
  EXPECT_EXIT(std::exit(write_under_size_limit(dir.file("x.nc.tmp"))), ::testing::ExitedWithCode(2),
              "NetCDF file\nError writing file 'x.nc': File too large \\(writing month 1 of ice_conc\\)\n");
}

// A set is prepared again only once the storing thread has stored the
// batch it held: one set, a batch handed over and the next prepared into
// it at once, as fast as the caller can (raw chunks, slow to store).
TEST(NetcdfWriter, PreparingIntoASetWaitsUntilItsBatchIsStored) {
  netcdf_fixture fx;
  fx.content.deflate_level = 0;
  const size_t months = fx.content.months.size();
  ASSERT_EQ(months % 2, 0u);
  const size_t batch = months / 2;
  scratch_dir dir;
  const std::string path = dir.file("out.nc");
  {
    netcdf_writer writer(path, "out.nc", fx.store, fx.content);
    writer.begin(batch, 1);
    for (size_t first = 0; first < months; first += batch) {
      for (size_t t = 0; t < batch; ++t) writer.prepare(first + t, 0, t);
      writer.hand_over(first, batch, 0);
    }
    writer.finish();
  }
  nc_reader nc(path);
  const auto nobs = nc.shorts("nobs");
  ASSERT_EQ(nobs.size(), months * kCells);
  for (size_t m = 0; m < months; ++m) {
    const cell_stat* slice = fx.store.slice(fx.content.months[m].mm, fx.content.months[m].yy);
    int wrong = 0;
    for (int k = 0; k < kCells; ++k) wrong += nobs[m * kCells + static_cast<size_t>(k)] != slice[k].num;
    EXPECT_EQ(wrong, 0) << "month " << m;
  }
}

}  // namespace
}  // namespace icecomp
