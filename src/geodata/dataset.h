// Opening GDAL data sets. Every program that reads charts or masks opens
// them here, so that GDAL is set up once, its own messages stay off the
// console, only the chart formats open and every failure names the file.
#pragma once

#include <gdal_priv.h>
#include <ogr_spatialref.h>

#include <cstdint>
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

// Whether a data set may read what its file names: the sources of a VRT,
// other files, URLs. `refused` (the default) reads only the named file and
// the side files GDAL finds beside it (a shapefile's .dbf, a .prj); no
// network location is opened. `allowed` (icecomp-import's
// --allow-references) adds the VRT formats and network reads, with time
// limits so that a silent server ends the run rather than holding it.
// The choice is the process's: the last open decides it.
enum class references { refused, allowed };

// Registers the chart drivers (once), routes GDAL's error output into the
// messages of this layer instead of stderr, turns a VRT's inline Python
// off whatever the environment says and closes the network. Safe to call
// from any thread, any number of times.
void start_gdal();

// Opens `path` read-only, in one of the chart formats (doc/formats.md). A
// file that GDAL cannot open as `kind`, a format that is not read, a file
// that reads other files or a network location while `refs` refuses them
// end the run (status 2) naming the file and the reason.
dataset_ptr open_dataset(const std::string& path, dataset_kind kind, references refs = references::refused);

// Opens the subdata set `name` that the data set of `path` lists (a NetCDF
// variable, NETCDF:"path":var), as open_dataset does; a name that does not
// lie in `path` itself ends the run.
dataset_ptr open_subdataset(const std::string& path, const std::string& name, dataset_kind kind,
                            references refs = references::refused);

// The spatial reference system of a raster data set or of a layer, with
// its axes in the traditional GIS order (x east, y north) as the data are
// stored. One without a system ends the run naming `where`.
OGRSpatialReference raster_srs(GDALDataset& dataset, const std::string& where);
OGRSpatialReference layer_srs(OGRLayer& layer, const std::string& where);

// The last message GDAL gave on this thread, or "" when none.
std::string last_gdal_message();

// Read errors. GDAL reports a damaged file (a shapefile cut short) as an
// error and then ends a feature loop or a read as if the data ended there.
// Take a mark before reading and check it after: a failure GDAL reported
// on this thread since the mark ends the run (status 2) naming `where`.
// Everything between counts, so keep coordinate transformations out of
// that span (PROJ reports a point it cannot transform as a failure).
uint64_t gdal_failure_mark();
void fail_on_gdal_failure_since(uint64_t mark, const std::string& where);

}  // namespace icecomp::geodata
