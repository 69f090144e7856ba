// The region mask reader with arbitrary masks. The first byte chooses:
//   0: a GeoTIFF of codes the target writes: its data type, size, one of a
//      few geotransforms over the grid (longitude/latitude, 0..360, polar
//      stereographic), flag_values and flag_meanings, the pixels and,
//      maybe, a names file all come from the input;
//   1: polygons: the input's text as a GeoJSON file, read by one of a few
//      field names, with maybe a names file;
//   2: a names file for a fixed raster of codes 0..4.
// Texts are separated by NUL bytes.
//
// A read must end in a mask whose every cell holds no region or one of its
// regions, ascending by code, with names of at most 63 printable bytes; or
// in a status-2 error naming the mask or the names file.
#include <gdal_priv.h>
#include <ogr_spatialref.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/region_mask.h"
#include "fuzz_support.h"
#include "geodata/dataset.h"
#include "regions/read_mask.h"
#include "threads/worker_pool.h"

namespace icecomp::fuzz {
namespace {

// A folder of its own for the files of one process, removed at its end.
struct scratch_folder {
  std::string path;
  scratch_folder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/icecomp-fuzz-mask-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) finding("cannot create a scratch folder");
    path = pattern;
  }
  ~scratch_folder() {
    for (const char* name : {"/mask.tif", "/mask.geojson", "/names.txt", "/fixed.tif"})
      std::remove((path + name).c_str());
    ::rmdir(path.c_str());
  }
  std::string file(const char* name) const { return path + "/" + name; }
};

void write_text(const std::string& path, std::string_view text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) finding("cannot write " + path);
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), f) != text.size())
    finding("cannot write " + path);
  std::fclose(f);
}

struct dataset_closer {
  void operator()(GDALDataset* d) const { GDALClose(d); }
};

std::string wkt_of(int epsg) {
  OGRSpatialReference srs;
  srs.importFromEPSG(epsg);
  char* wkt = nullptr;
  srs.exportToWkt(&wkt);
  std::string out = wkt != nullptr ? wkt : "";
  CPLFree(wkt);
  return out;
}

struct raster_plan {
  GDALDataType type = GDT_Int16;
  int width = 5, height = 1;
  int transform = 0;
  std::string flag_values, flag_meanings;
  std::string_view pixels;
};

void write_raster(const std::string& path, const raster_plan& plan) {
  static const std::string kGeographic = wkt_of(4326), kPolar = wkt_of(3411);
  GDALDriver* gtiff = GetGDALDriverManager()->GetDriverByName("GTiff");
  require(gtiff != nullptr, "no GTiff driver");
  std::unique_ptr<GDALDataset, dataset_closer> ds(
      gtiff->Create(path.c_str(), plan.width, plan.height, 1, plan.type, nullptr));
  require(ds != nullptr, "cannot create " + path);
  const double w = plan.width, h = plan.height;
  const std::array<std::array<double, 6>, 4> transforms = {{
      {-180.0, 360.0 / w, 0.0, 90.0, 0.0, -45.0 / h},                     // the grid's area
      {0.0, 360.0 / w, 0.0, 90.0, 0.0, -50.0 / h},                        // 0..360, a little beyond 45 N
      {-3850000.0, 7600000.0 / w, 0.0, 5850000.0, 0.0, -11200000.0 / h},  // the 25 km grid's extent
      {-20.0, 40.0 / w, 0.0, 80.0, 0.0, -10.0 / h},                       // a part of it
  }};
  const auto& t = transforms[size_t(plan.transform % 4)];
  ds->SetGeoTransform(const_cast<double*>(t.data()));
  ds->SetProjection(plan.transform % 4 == 2 ? kPolar.c_str() : kGeographic.c_str());
  GDALRasterBand& band = *ds->GetRasterBand(1);
  if (!plan.flag_values.empty()) band.SetMetadataItem("flag_values", plan.flag_values.c_str());
  if (!plan.flag_meanings.empty()) band.SetMetadataItem("flag_meanings", plan.flag_meanings.c_str());
  const size_t bytes = size_t(plan.width) * size_t(plan.height) * size_t(GDALGetDataTypeSizeBytes(plan.type));
  std::vector<char> pixels(bytes, 0);
  for (size_t k = 0; !plan.pixels.empty() && k < bytes; ++k) pixels[k] = plan.pixels[k % plan.pixels.size()];
  require(band.RasterIO(GF_Write, 0, 0, plan.width, plan.height, pixels.data(), plan.width, plan.height,
                        plan.type, 0, 0, nullptr) == CE_None,
          "cannot write the pixels");
}

ICECOMP_FUZZ_CHECK void check_mask(const region_mask& mask, const std::string& path) {
  require(mask.file == path, "the mask names '" + mask.file + "'");
  require(!mask.regions.empty() && mask.regions.size() <= size_t(kMaxRegions),
          std::to_string(mask.regions.size()) + " regions");
  for (size_t k = 0; k < mask.regions.size(); ++k) {
    const region_def& d = mask.regions[k];
    require(k == 0 || mask.regions[k - 1].code < d.code, "regions not ascending by code");
    require(d.code >= kRegionCodeLowest && d.code <= kRegionCodeHighest, "a code out of range");
    if (d.name.empty() || d.name.size() > size_t(kMaxRegionName))
      finding("a name of " + std::to_string(d.name.size()) + " bytes");
    for (char c : d.name)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) finding("a control character in a name");
  }
  require(mask.cell_region.size() == size_t(kCells), "a mask of " + std::to_string(mask.cell_region.size()));
  bool any = false;
  for (int16_t r : mask.cell_region) {
    if (r == kNoRegion) continue;
    if (r < 0 || size_t(r) >= mask.regions.size()) finding("a cell of region " + std::to_string(r));
    any = true;
  }
  require(any, "a mask without a cell in a region");
}

}  // namespace
}  // namespace icecomp::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace icecomp;
  using namespace icecomp::fuzz;
  if (size < 2) return -1;
  geodata::start_gdal();
  static const bool one_core = (use_one_core(), true);
  (void)one_core;
  static const scratch_folder folder;
  static const std::string fixed = [] {
    raster_plan plan;
    plan.flag_values = "0 1 2 3 4";
    plan.flag_meanings = "land Central East West outside";
    static const char kCodes[] = {1, 0, 2, 0, 3, 0, 4, 0, 0, 0};
    plan.pixels = std::string_view(kCodes, sizeof kCodes);
    write_raster(folder.file("fixed.tif"), plan);
    return folder.file("fixed.tif");
  }();

  byte_reader in(data, size);
  const uint8_t mode = in.byte();
  regions::mask_source source;
  const std::string names = folder.file("names.txt");
  if (mode % 3 == 0) {
    static constexpr GDALDataType kTypes[6] = {GDT_Byte,  GDT_Int16,   GDT_UInt16,
                                               GDT_Int32, GDT_Float32, GDT_Float64};
    raster_plan plan;
    plan.type = kTypes[in.byte() % 6];
    plan.width = 1 + in.byte() % 64;
    plan.height = 1 + in.byte() % 64;
    plan.transform = in.byte();
    plan.flag_values = std::string(in.text());
    plan.flag_meanings = std::string(in.text());
    const std::string_view names_text = in.text();
    if (mode & 8) {
      write_text(names, names_text);
      source.names_path = names;
    }
    plan.pixels = in.rest_text();
    source.path = folder.file("mask.tif");
    write_raster(source.path, plan);
  } else if (mode % 3 == 1) {
    static const char* const kFields[4] = {"name", "code", "region", "CT"};
    source.field = kFields[in.byte() % 4];
    source.path = folder.file("mask.geojson");
    write_text(source.path, in.text());
    if (mode & 8) {
      write_text(names, in.rest_text());
      source.names_path = names;
    }
  } else {
    source.path = fixed;
    write_text(names, in.rest_text());
    source.names_path = names;
  }

  std::vector<std::string> warnings;
  try {
    // One thread: the fuzzer's comparison tracing from every thread of a
    // pool contends, so that one read would take seconds.
    worker_pool pool(1);
    const region_mask mask = regions::read_region_mask(source, warnings, pool);
    check_mask(mask, source.path);
  } catch (const fatal_error& e) {
    require(e.status() == kExitError, "status " + std::to_string(e.status()) + ": " + e.message());
    const bool names_mask = e.where().find(source.path) != std::string::npos;
    const bool names_file =
        !source.names_path.empty() && e.where().find(source.names_path) != std::string::npos;
    require(names_mask || names_file, "unexpected where-line '" + e.where() + "'");
    require(!e.message().empty(), "an error without a message");
  }
  return 0;
}
