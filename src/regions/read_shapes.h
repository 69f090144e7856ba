// The lines and polygon rings of a vector layer in longitude and latitude,
// for drawing coastlines and region outlines.
#pragma once

#include <string>

#include "modules/region_module_abi.h"

namespace icecomp::regions {

// Every line and ring of the first layer of `path`, transformed to WGS 84
// longitude and latitude, handed to `callback` in the layer's order. The
// label of a feature is the text of `label_field`, or of the layer's first
// text field when `label_field` is "" (none when it has none). A file
// GDAL cannot read as vectors, a layer without a spatial reference system
// or a missing label field ends the run (status 2) naming the file.
void read_shapes(const std::string& path, const std::string& label_field, icecomp_shape_callback callback,
                 void* context);

}  // namespace icecomp::regions
