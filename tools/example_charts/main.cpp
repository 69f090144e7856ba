// icecomp-example-charts: writes a small set of ice charts as the services
// issue them, for the importer's demo: weekly SIGRID-3 shapefiles of one
// service (March 1971) and one concentration GeoTIFF of another on the
// 25 km polar grid, all in the north polar stereographic system.
//
//   icecomp-example-charts --out DIR [--many N]
//
// --many N also writes many_polygons_19710301.shp, a chart of N small
// polygons (lon/lat quads north of 63 N), for the benchmarks.
//
// The charts are drawn from a fixed ice edge that moves south week by
// week: pack ice (10/10) north of it with a polynya (a hole, 1-3/10),
// a marginal zone (4-6/10) south of it, open water down to 60 N, and land.
// Exit status 0, 2 for a bad command line, 1 when a file cannot be written.
#include <gdal_priv.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "chart_writer.h"

using namespace icecomp_example_charts;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The ice edge at longitude `lon` in week `week`: about 74 N, with two
// tongues, 0.4 degrees further south every week.
double ice_edge(double lon, int week) { return 75.0 + 3.0 * std::sin(2.0 * lon * kPi / 180.0) - 0.4 * week; }

// A parallel-like ring from `lat(lon)`, eastward round the pole.
template <class Lat>
ring around_the_pole(Lat lat) {
  ring r;
  for (int k = 0; k < 720; ++k) {
    const double lon = -180.0 + 0.5 * k;
    r.push_back({lon, lat(lon)});
  }
  r.push_back(r.front());
  return r;
}

ring box(double west, double south, double east, double north) {
  ring r;
  const int steps = 16;
  for (int k = 0; k < steps; ++k) r.push_back({west, south + (north - south) * k / steps});
  for (int k = 0; k < steps; ++k) r.push_back({west + (east - west) * k / steps, north});
  for (int k = 0; k < steps; ++k) r.push_back({east, north - (north - south) * k / steps});
  for (int k = 0; k < steps; ++k) r.push_back({east - (east - west) * k / steps, south});
  r.push_back({west, south});
  return r;
}

std::vector<sigrid_polygon> chart_of_week(int week) {
  const auto edge = [week](double lon) { return ice_edge(lon, week); };
  const auto zone = [week](double lon) { return ice_edge(lon, week) - 3.0; };
  const ring polynya = box(60.0, 80.0, 70.0, 81.0);
  std::vector<sigrid_polygon> polygons;
  polygons.push_back({"L", "", {box(10.0, 77.0, 25.0, 80.0)}});  // land first: it wins where it overlaps
  polygons.push_back({"I", "92", {around_the_pole(edge), polynya}});
  polygons.push_back({"I", "13", {polynya}});
  polygons.push_back({"I", "46", {around_the_pole(zone), around_the_pole(edge)}});
  polygons.push_back({"W", "", {around_the_pole([](double) { return 60.0; }), around_the_pole(zone)}});
  return polygons;
}

// The GeoTIFF: concentration falling from 100 % at 82 N to 0 at 68 N,
// the pole hole north of 87 N, land where the charts have it, nothing
// south of 50 N.
int raster_value(double lon, double lat, void*) {
  if (!std::isfinite(lat) || lat < 50.0) return 255;                         // missing
  if (lat > 87.0) return 251;                                                // pole hole
  if (lon >= 10.0 && lon <= 25.0 && lat >= 77.0 && lat <= 80.0) return 254;  // land
  const double c = (lat - 68.0) / (82.0 - 68.0) * 100.0;
  return static_cast<int>(std::lround(std::clamp(c, 0.0, 100.0)));
}

// N quads of 25 rows (63..88 N) by N / 25 columns, with codes in turn.
std::vector<sigrid_polygon> many_polygons(int n) {
  static const char* codes[] = {"92", "91", "81", "46", "13", "50", "99", "01"};
  const int rows = 25, columns = std::max(1, n / rows);
  std::vector<sigrid_polygon> polygons;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const double west = -180.0 + 360.0 * c / columns, east = -180.0 + 360.0 * (c + 1) / columns;
      const double south = 63.0 + r, north = south + 1.0;
      const int k = r * columns + c;
      if (k % 9 == 8)
        polygons.push_back({"W", "", {box(west, south, east, north)}});
      else
        polygons.push_back({"I", codes[k % 8], {box(west, south, east, north)}});
    }
  }
  return polygons;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  int many = 0;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--out") == 0 && k + 1 < argc) {
      out = argv[++k];
    } else if (std::strcmp(argv[k], "--many") == 0 && k + 1 < argc) {
      many = std::atoi(argv[++k]);
      if (many < 25 || many > 1000000) {
        std::fprintf(stderr, "icecomp-example-charts: --many takes 25..1000000\n");
        return 2;
      }
    } else if (std::strcmp(argv[k], "--help") == 0) {
      std::printf("usage: icecomp-example-charts --out DIR [--many N]\n");
      return 0;
    } else {
      std::fprintf(stderr, "usage: icecomp-example-charts --out DIR [--many N]\n");
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: icecomp-example-charts --out DIR [--many N]\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "icecomp-example-charts: %s: %s\n", out.c_str(), ec.message().c_str());
    return 1;
  }
  GDALAllRegister();
  const int days[] = {1, 8, 15, 22, 29};
  for (int week = 0; week < 5; ++week) {
    char name[64];
    std::snprintf(name, sizeof name, "cis_SGRDREA_197103%02d_pl_a.shp", days[week]);
    if (!write_sigrid_shapefile(out + "/" + name, chart_of_week(week))) return 1;
    std::printf("  %s\n", name);
  }
  if (!write_polar_geotiff(out + "/nic_conc_19710317_n.tif", raster_value, nullptr)) return 1;
  if (many > 0) {
    const auto polygons = many_polygons(many);
    if (!write_sigrid_shapefile(out + "/many_polygons_19710301.shp", polygons)) return 1;
    std::printf("  many_polygons_19710301.shp (%zu polygons)\n", polygons.size());
  }
  std::printf("  nic_conc_19710317_n.tif\nWrote 5 SIGRID-3 charts and 1 concentration raster to %s\n",
              out.c_str());
  return 0;
}
