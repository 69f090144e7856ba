// icecomp-example-regions: writes the region mask and the coastline of the
// example world into a folder, for icecomp --regions and icecomp-map
// --coast / --regions:
//
//   icecomp-example-regions --out DIR
//
// regions.tif (codes on a 25 km polar stereographic grid, named in its
// flags), regions_names.txt (code,name lines), regions.geojson (the same
// regions as polygons) and coast.geojson (the land as polygons). The same
// geography as icecomp-example, whatever its seed. Exit status 0, 2 for a
// bad command line, 1 when a file cannot be written.
#include <gdal_priv.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "../example/geography.h"
#include "write_layers.h"

using namespace icecomp_example;

int main(int argc, char** argv) {
  std::string out;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--help") == 0 || std::strcmp(argv[k], "-h") == 0) {
      std::puts(
          "Usage: icecomp-example-regions --out DIR\n"
          "Writes regions.tif, regions_names.txt, regions.geojson and coast.geojson into DIR.");
      return 0;
    }
    if (std::strcmp(argv[k], "--out") == 0 && k + 1 < argc) {
      out = argv[++k];
    } else {
      std::fprintf(stderr,
                   "icecomp-example-regions: unknown argument '%s'\nTry 'icecomp-example-regions --help'.\n",
                   argv[k]);
      return 2;
    }
  }
  if (out.empty()) {
    std::fputs("icecomp-example-regions: --out DIR is required\n", stderr);
    return 2;
  }
  try {
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) throw std::runtime_error("cannot create folder '" + out + "': " + ec.message());
    GDALAllRegister();
    CPLSetErrorHandler(CPLQuietErrorHandler);
    const geography geo;
    write_region_raster(out + "/regions.tif", geo);
    write_region_names(out + "/regions_names.txt");
    write_region_polygons(out + "/regions.geojson", geo);
    write_coast_polygons(out + "/coast.geojson", geo);
    std::printf("Wrote regions.tif, regions_names.txt, regions.geojson and coast.geojson to %s\n",
                out.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "icecomp-example-regions: %s\n", e.what());
    return 1;
  }
  return 0;
}
