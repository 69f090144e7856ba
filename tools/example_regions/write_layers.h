// The files of icecomp-example-regions, written through GDAL.
#pragma once

#include <string>

#include "../example/geography.h"

namespace icecomp_example {

// regions.tif: the codes of region_of_cell on a 25 km grid in the north
// polar stereographic projection (EPSG:3413), 448 x 448 pixels, with the
// codes' names as flag_values / flag_meanings in the band's metadata.
void write_region_raster(const std::string& path, const geography& geo);

// regions_names.txt: "code,name" lines of every code of the raster.
void write_region_names(const std::string& path);

// regions.geojson: one feature per region (fields "code" and "name"), the
// cells of the composite grid that region_of_cell gives it, as polygons in
// EPSG:3413; the cells of "outside" and "land" (no sea region) have none.
void write_region_polygons(const std::string& path, const geography& geo);

// coast.geojson: the land of the geography north of 44 N as polygons in
// longitude and latitude (EPSG:4326); each ring's longitudes run on
// without a jump, between -180 and 180 where the ring allows.
void write_coast_polygons(const std::string& path, const geography& geo);

}  // namespace icecomp_example
