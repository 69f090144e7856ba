// The interface of the region module (icecomp-regions.so), the one part of
// the tool that reads GDAL data sets: region masks for icecomp, coastlines
// and region outlines for icecomp-map. The programs load it only when a run
// asks for such a file, so that a run without one never loads GDAL and its
// dependencies. Plain C types only: the module and the programs agree on
// nothing but this header.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

// Raised whenever the layout of a structure below changes; a program
// refuses a module of another version.
inline constexpr int32_t kRegionModuleVersion = 2;

struct icecomp_module_error {
  char where[512];     // the file or option involved
  char message[1024];  // what went wrong and what to do
};

// A region mask to place on the grid.
struct icecomp_mask_request {
  const char* path;        // the mask
  const char* names_path;  // "" or a file of code,name lines
  const char* field;       // "" for a raster, else the polygons' field naming the region
  int32_t threads;         // the threads the placing may use, the caller's included (at least 1)
};

// The mask on the grid. `cell_region` is the caller's, 1440 x 180 entries
// row-major: an index into codes/names, or -1 for no region.
struct icecomp_mask_reply {
  int16_t* cell_region;
  int32_t region_count;
  int32_t codes[250];
  char names[250][64];
  char warnings[1024];  // "" or one warning a line, each ending in a line feed
};

// One part of a feature of a vector layer, in longitude and latitude
// (WGS 84, degrees, longitude east as stored: either convention).
enum icecomp_shape_kind : int32_t {
  icecomp_shape_line = 0,
  icecomp_shape_outer_ring = 1,
  icecomp_shape_hole = 2
};
struct icecomp_shape_part {
  int32_t kind;
  int64_t feature;  // the feature's position in the layer, from 0
  const double* lon;
  const double* lat;
  size_t count;
  const char* label;  // the feature's label, "" when none
};
using icecomp_shape_callback = void (*)(void* context, const icecomp_shape_part* part);

// The module's entry points; each returns 0 on success, else fills `error`
// and returns the exit status the program is to end with.
using icecomp_module_version_fn = int32_t (*)();
using icecomp_read_mask_fn = int (*)(const icecomp_mask_request* request, icecomp_mask_reply* reply,
                                     icecomp_module_error* error);
// Every line and polygon of the first layer of `path`; the label of a
// feature is the value of `label_field` (a field the layer lacks is an
// error), or of the layer's first text field when it is "".
using icecomp_read_shapes_fn = int (*)(const char* path, const char* label_field,
                                       icecomp_shape_callback callback, void* context,
                                       icecomp_module_error* error);

}  // extern "C"
