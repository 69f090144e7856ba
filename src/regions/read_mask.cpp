/*
 * Turns a mask file into one sea region per grid cell, from a raster when no field is given and
 * from polygons otherwise. Both paths gather code and name pairs, let sea_regions check, sort and
 * thin them, and give each sample point a class, which is a position in that sorted list or -1.
 * The shared last step, place, reduces the samples to cells by majority. Unusable input ends the
 * run through an exception, while codes that merely lack a name are skipped or named otherwise and
 * reported in `warnings`.
 */
#include "regions/read_mask.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "base/fatal_error.h"
#include "geodata/dataset.h"
#include "geodata/sampling.h"
#include "regions/region_names.h"

namespace icecomp::regions {

namespace {

// The sampling layer words its hints for charts; a mask's messages name
// the mask instead.
geodata::dataset_ptr open_mask(const std::string& path, geodata::dataset_kind kind) {
  try {
    return geodata::open_dataset(path, kind);
  } catch (const fatal_error& e) {
    std::string message = e.message();
    // Cuts from the last such hint to the end, so the reason for the failure stays and only the
    // advice changes. A message without the hint is kept whole and gets the new advice appended.
    const size_t hint = message.rfind("; give a chart");
    if (hint != std::string::npos) message.resize(hint);
    const char* what =
        kind == geodata::dataset_kind::raster
            ? "; give a raster of region codes GDAL reads, or polygons with --regions-field NAME"
            : "; give a polygon layer GDAL reads";
    throw fatal_error(e.status(), "region mask " + path, message + what);
  }
}

// flag_values / flag_meanings of the band, or of the data set under a
// variable's name ("region#flag_values", as the NetCDF driver gives them).
bool find_flags(GDALDataset& dataset, GDALRasterBand& band, std::string& values, std::string& meanings) {
  // Values and meanings are of use only as a pair, so one without the other falls through to the
  // search under variable names.
  const char* v = band.GetMetadataItem("flag_values");
  const char* m = band.GetMetadataItem("flag_meanings");
  if (v != nullptr && m != nullptr) {
    values = v;
    meanings = m;
    return true;
  }
  // The band is searched before the data set, so flags attached to the band win.
  for (GDALMajorObject* holder :
       {static_cast<GDALMajorObject*>(&band), static_cast<GDALMajorObject*>(&dataset)}) {
    char** items = holder->GetMetadata();
    for (int k = 0; items != nullptr && items[k] != nullptr; ++k) {
      const std::string item = items[k];
      // Items have the form KEY=VALUE. For "region#flag_values=1 2" the prefix is "region", the
      // partner key is "region#flag_meanings", and the value starts 13 characters after the "#",
      // the length of "#flag_values=".
      const size_t at = item.find("#flag_values=");
      if (at == std::string::npos) continue;
      const char* found = holder->GetMetadataItem((item.substr(0, at) + "#flag_meanings").c_str());
      // A variable with values but no meanings is passed over, and the search goes on with the
      // next item.
      if (found == nullptr) continue;
      values = item.substr(at + 13);
      meanings = found;
      return true;
    }
  }
  return false;
}

// The cells' regions from one class per sample (an index into `regions`,
// or -1), by the largest weighted share.
region_mask place(const std::string& path, std::vector<region_def> regions, std::vector<int32_t> classes) {
  const std::vector<int32_t> cells = geodata::majority_classes(classes, {});
  region_mask mask;
  mask.file = path;
  mask.regions = std::move(regions);
  mask.cell_region.resize(cells.size());
  bool any = false;
  for (size_t k = 0; k < cells.size(); ++k) {
    // The cast to 16 bits loses nothing, as sea_regions lets at most 250 regions through.
    mask.cell_region[k] = cells[k] < 0 ? kNoRegion : static_cast<int16_t>(cells[k]);
    any = any || cells[k] >= 0;
  }
  if (!any) {
    fail("region mask " + path,
         "No cell of the grid north of 45 N lies in a sea region of the mask; give a mask that covers the "
         "grid");
  }
  return mask;
}

// Names come first, then the code table, then the samples, so a mask with unusable names fails
// before the sampling is done.
region_mask read_raster_mask(const mask_source& source, std::vector<std::string>& warnings,
                             worker_pool& pool) {
  const std::string where = "region mask " + source.path;
  geodata::dataset_ptr dataset = open_mask(source.path, geodata::dataset_kind::raster);
  if (dataset->GetRasterCount() < 1) {
    // A file of several variables (NetCDF, HDF) opens as a list of them.
    std::string names;
    // GDAL lists each subdataset as a _NAME and a _DESC item. Only the text after "_NAME=" is
    // kept, since that is what can be given back as the path of a single raster.
    char** subsets = dataset->GetMetadata("SUBDATASETS");
    for (int k = 0; subsets != nullptr && subsets[k] != nullptr; ++k) {
      const std::string item = subsets[k];
      const size_t eq = item.find("_NAME=");
      if (eq != std::string::npos) names += (names.empty() ? "" : ", ") + item.substr(eq + 6);
    }
    fail(where, names.empty() ? "holds no raster band; give a raster of region codes"
                              : "holds several rasters; give one of them as --regions: " + names);
  }
  GDALRasterBand* band = dataset->GetRasterBand(1);
  std::vector<region_def> named;
  // A names file takes precedence: the raster's own flags are then not looked at.
  if (!source.names_path.empty()) {
    named = read_names_file(source.names_path);
  } else {
    std::string values, meanings;
    if (!find_flags(*dataset, *band, values, meanings)) {
      fail(where,
           "has no flag_values and flag_meanings naming its codes; name them with --regions-names FILE");
    }
    named = pair_flags(values, meanings, where);
  }
  const std::vector<region_def> regions = sea_regions(named, where);
  // The class of every 16-bit code, looked up once per sample: a region's
  // index, kNoClass for a named code of no region, kUnnamed otherwise.
  constexpr int32_t kNoClass = -1, kUnnamed = -2;
  std::vector<int32_t> class_of(65536, kUnnamed);
  // Shifts a code to a table position: -32767 goes to 1, 0 to 32768 and 32767 to 65535, so every
  // code in range fits the 65536 entries.
  const auto slot = [](int64_t code) { return static_cast<size_t>(code + 32768); };
  // Marks all named codes first; the next loop then overwrites those that are sea regions. In the
  // other order the regions would be wiped out again.
  for (const region_def& d : named) class_of[slot(d.code)] = kNoClass;
  for (size_t k = 0; k < regions.size(); ++k) class_of[slot(regions[k].code)] = static_cast<int32_t>(k);

  const geodata::sample_points points(geodata::raster_srs(*dataset, where), where, pool);
  const std::vector<double> values = geodata::sample_raster(*band, points, where);
  // Samples start as -1, so those without a value (NaN) and those with an unnamed code need no
  // assignment to count as no region.
  std::vector<int32_t> classes(values.size(), -1);
  std::map<int64_t, int64_t> unnamed;
  for (size_t s = 0; s < values.size(); ++s) {
    const double v = values[s];
    if (std::isnan(v)) continue;
    // The range is tested before the value is converted to an integer and used as a table
    // position. A fraction such as 3.5 is no code and goes to the unnamed ones.
    const bool whole = v >= kRegionCodeLowest && v <= kRegionCodeHighest && v == std::floor(v);
    const int32_t c = whole ? class_of[slot(static_cast<int64_t>(v))] : kUnnamed;
    if (c == kUnnamed) {
      ++unnamed[whole ? static_cast<int64_t>(v) : std::llround(v)];
    } else {
      classes[s] = c;
    }
  }
  if (!unnamed.empty()) {
    // The map is ordered by code, so the one quoted as the first is the lowest, not the one met
    // first.
    warnings.push_back(source.path + ": " + std::to_string(unnamed.size()) +
                       " code(s) without a name (the first " + std::to_string(unnamed.begin()->first) +
                       "); their parts belong to no region");
  }
  return place(source.path, regions, std::move(classes));
}

// Classes are numbered twice: during sampling in the order the field's values are met, as the full
// set is not known yet, and afterwards by position in the sorted sea regions.
region_mask read_polygon_mask(const mask_source& source, std::vector<std::string>& warnings,
                              worker_pool& pool) {
  const std::string where = "region mask " + source.path;
  geodata::dataset_ptr dataset = open_mask(source.path, geodata::dataset_kind::vector);
  if (dataset->GetLayerCount() < 1) fail(where, "holds no layer; give a polygon layer");
  OGRLayer& layer = *dataset->GetLayer(0);
  OGRFeatureDefn& defn = *layer.GetLayerDefn();
  const int field = defn.GetFieldIndex(source.field.c_str());
  if (field < 0) {
    std::string names;
    for (int k = 0; k < defn.GetFieldCount(); ++k)
      names += std::string(k ? ", " : "") + defn.GetFieldDefn(k)->GetNameRef();
    fail(where, "has no field '" + source.field + "' (its fields: " + (names.empty() ? "none" : names) +
                    "); name the region field with --regions-field");
  }
  const OGRFieldType type = defn.GetFieldDefn(field)->GetType();
  // Only integer fields count as codes. A field of another type, a real number included, is read
  // as text and its distinct texts are the regions' names.
  const bool by_code = type == OFTInteger || type == OFTInteger64;
  int label_field = -1;  // for codes: the first text field names the region
  for (int k = 0; by_code && k < defn.GetFieldCount() && label_field < 0; ++k) {
    if (defn.GetFieldDefn(k)->GetType() == OFTString) label_field = k;
  }

  // Each distinct value of the field becomes a class, in the order met.
  std::vector<region_def> seen;
  std::map<std::string, int32_t> class_of_name;
  std::map<int64_t, int32_t> class_of_code;
  const geodata::feature_classifier classify = [&](OGRFeature& f) -> int32_t {
    // A feature without a value gets -1 and adds no class, so its area counts as no region.
    if (!f.IsFieldSetAndNotNull(field)) return -1;
    if (by_code) {
      const int64_t code = f.GetFieldAsInteger64(field);
      if (code < kRegionCodeLowest || code > kRegionCodeHighest) {
        fail(where, "The region code " + std::to_string(code) + " lies outside -32767..32767");
      }
      // emplace leaves an existing entry alone, and seen.size() is the position the new region is
      // about to take. Codes met as 7, 3, 7 give the classes 0, 1, 0. The map and `seen` have to
      // grow together for this to hold.
      const auto [it, added] = class_of_code.emplace(code, static_cast<int32_t>(seen.size()));
      if (added) {
        // The first feature with a code decides its label; later ones with other text do not
        // change it. Without a label, code 7 becomes "region 7".
        const std::string label = label_field >= 0 ? f.GetFieldAsString(label_field) : "";
        seen.push_back(
            {static_cast<int32_t>(code), label.empty() ? "region " + std::to_string(code) : label});
      }
      return it->second;
    }
    const std::string name = f.GetFieldAsString(field);
    const auto [it, added] = class_of_name.emplace(name, static_cast<int32_t>(seen.size()));
    // The code 0 is a placeholder until all names are known and numbered below.
    if (added) seen.push_back({0, name});
    return it->second;
  };
  const geodata::sample_points points(geodata::layer_srs(layer, where), where, pool);
  std::vector<int32_t> classes = geodata::sample_polygons(layer, points, classify, where, pool);
  // `seen` is filled by the classifier while the polygons are sampled, so it can be tested only
  // now.
  if (seen.empty())
    fail(where, "has no polygon with a value in '" + source.field + "'; give the region field");

  if (!by_code) {
    // Names alone: codes 1, 2, ... in the names' order.
    std::map<std::string, int32_t> sorted;
    // Sorting makes the codes independent of the order of the features: Kara met before Barents
    // still gives Barents 1 and Kara 2. The codes must be distinct before sea_regions runs, which
    // rejects repeated ones.
    for (const region_def& d : seen) sorted.emplace(d.name, 0);
    int32_t next = 1;
    for (auto& [name, code] : sorted) code = next++;
    for (region_def& d : seen) d.code = sorted[d.name];
  } else if (!source.names_path.empty()) {
    std::map<int32_t, std::string> names;
    for (const region_def& d : read_names_file(source.names_path)) names[d.code] = d.name;
    int unnamed = 0;
    int32_t first_unnamed = 0;
    for (region_def& d : seen) {
      // A name from the file replaces the layer's label; a code the file lacks keeps its label and
      // is only counted for the warning.
      if (const auto it = names.find(d.code); it != names.end()) {
        d.name = it->second;
      } else if (unnamed++ == 0) {
        first_unnamed = d.code;
      }
    }
    if (unnamed > 0) {
      warnings.push_back(source.path + ": " + std::to_string(unnamed) + " region code(s) missing from " +
                         source.names_path + " (the first " + std::to_string(first_unnamed) +
                         "); named from the layer");
    }
  }
  // Names taken from the layer have not been checked up to here, unlike those from a names file.
  for (const region_def& d : seen) check_name(d.name, where);
  const std::vector<region_def> regions = sea_regions(seen, where);
  // sea_regions has sorted the list and dropped entries, so positions in `seen` no longer match;
  // the code is the link between the two.
  std::map<int32_t, int32_t> index;
  for (size_t k = 0; k < regions.size(); ++k) index[regions[k].code] = static_cast<int32_t>(k);
  // Classes whose region was dropped keep -1. With codes 7, 3, 5 in `seen` and 3 being land, the
  // regions are 5, 7 and the table reads 1, -1, 0.
  std::vector<int32_t> remap(seen.size(), -1);
  for (size_t c = 0; c < seen.size(); ++c) {
    if (const auto it = index.find(seen[c].code); it != index.end()) remap[c] = it->second;
  }
  // Negative classes are kept apart because they cannot serve as a position in the table.
  for (int32_t& c : classes) c = c < 0 ? -1 : remap[static_cast<size_t>(c)];
  return place(source.path, regions, std::move(classes));
}

}  // namespace

region_mask read_region_mask(const mask_source& source, std::vector<std::string>& warnings,
                             worker_pool& pool) {
  return source.field.empty() ? read_raster_mask(source, warnings, pool)
                              : read_polygon_mask(source, warnings, pool);
}

}  // namespace icecomp::regions
