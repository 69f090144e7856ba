// Charts and masks onto the composite grid by one sub-cell rule: the value
// of a data set is taken at every sample point of the grid (sample_grid.h)
// and reduced per cell with the samples' areas as weights. The importer and
// the region masks both place data through here.
#pragma once

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/grid.h"
#include "geodata/dataset.h"
#include "geodata/sample_grid.h"
#include "geodata/sample_points.h"

namespace icecomp::geodata {

// The raw value of `band` at every sample: the value of the pixel under the
// point (no scaling), NaN where the point lies outside the raster, is not
// reachable, or falls on the band's nodata value (or a NaN pixel). `points`
// must be in the raster's system (raster_srs). A raster without a
// geotransform, or one that cannot be read, ends the run naming `where`.
std::vector<double> sample_raster(GDALRasterBand& band, const sample_points& points,
                                  const std::string& where);

// The pixel under each sample, as row × width + column of `band`, -1 where
// the point lies outside the raster: for counting the pixels behind a set
// of samples. Ends the run as sample_raster does.
std::vector<int64_t> raster_pixels(GDALRasterBand& band, const sample_points& points,
                                   const std::string& where);

// The class a caller gives a feature: a code index, a region code, ... any
// value >= 0; a negative one leaves the feature out. It runs on the calling
// thread, once per feature, in the layer's order, and may end the run (a
// missing attribute, say).
using feature_classifier = std::function<int32_t(OGRFeature& feature)>;

// For every sample, the class of the polygon that contains it, -1 where
// none does. Polygons, multipolygons and their holes count (a point inside
// a hole is not inside); other geometries are left out. Where polygons
// overlap, the first one in the layer's order wins. `points` must be in the
// layer's system (layer_srs). A layer that holds no polygon at all ends the
// run naming `where`. The samples are looked up on `pool`'s threads.
std::vector<int32_t> sample_polygons(OGRLayer& layer, const sample_points& points,
                                     const feature_classifier& classify, const std::string& where,
                                     worker_pool& pool);

// One cell reduced from its samples.
struct cell_mean {
  double mean = 0;            // area-weighted mean over the observed samples; NaN when none is
  double observed_share = 0;  // the observed samples' share of the cell's area, 0..1
};

// Per cell (index(), row-major), from one value per sample of which NaN
// means "not observed". `values.size()` must be kSampleCount.
std::vector<cell_mean> area_weighted_means(std::span<const double> values);

// Per cell, the share of its area whose samples satisfy `selected` (one
// flag per sample, non-zero = selected).
std::vector<double> selected_shares(std::span<const uint8_t> selected);

// How a cell takes one class from its samples.
struct majority_rule {
  // -1 (no polygon) competes like a class: a cell more outside than inside
  // every class gets -1. When false, -1 never wins while any sample has a
  // class.
  bool none_competes = true;
  // A winner holding less than this share of the cell's area gives -1.
  double min_share = 0.0;
};

// Per cell, the class holding the largest area-weighted share of its
// samples; a tie goes to the smallest class >= 0 (none loses ties).
std::vector<int32_t> majority_classes(std::span<const int32_t> classes, majority_rule rule = {});

}  // namespace icecomp::geodata
