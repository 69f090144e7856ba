// Opening GDAL data sets. Every program that reads charts or masks opens
// them here, so that GDAL is set up once, its own messages stay off the
// console and every failure names the file.
#pragma once

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <memory>
#include <string>

namespace icecomp::geodata {

// Closes a data set with GDALClose (which also flushes a data set opened
// for writing).
struct dataset_closer {
  void operator()(GDALDataset* dataset) const;
};
using dataset_ptr = std::unique_ptr<GDALDataset, dataset_closer>;

// What a data set must hold to be opened.
// `any` opens a file that holds either (a chart of unknown kind).
enum class dataset_kind { raster, vector, any };

// Registers the drivers (once) and routes GDAL's error output into the
// messages of this layer instead of stderr. Safe to call from any thread,
// any number of times.
void start_gdal();

// Opens `path` read-only. A file that GDAL cannot open as `kind` ends the
// run (status 2) naming the file and GDAL's reason.
dataset_ptr open_dataset(const std::string& path, dataset_kind kind);

// The spatial reference system of a raster data set or of a layer, with
// its axes in the traditional GIS order (x east, y north) as the data are
// stored. One without a system ends the run naming `where`.
OGRSpatialReference raster_srs(GDALDataset& dataset, const std::string& where);
OGRSpatialReference layer_srs(OGRLayer& layer, const std::string& where);

// The last message GDAL gave on this thread, or "" when none.
std::string last_gdal_message();

}  // namespace icecomp::geodata
