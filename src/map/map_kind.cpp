/*
 * Ties each map kind to its title and its entry in the table of composite files, from which names
 * and suffixes are taken, so lookups in both directions agree.
 */
#include "map/map_kind.h"

#include <array>

#include "base/byte_grid_format.h"

namespace icecomp::map {
namespace {

struct kind_entry {
  map_kind kind;
  output_kind composite;
  std::string_view title;
};

constexpr std::array<kind_entry, 5> kKinds = {{
    {map_kind::mean, kind_mea, "mean concentration"},
    {map_kind::count, kind_num, "observation count"},
    {map_kind::maximum, kind_max, "maximum concentration"},
    {map_kind::minimum, kind_min, "minimum concentration"},
    {map_kind::source, kind_src, "data source"},
}};

const kind_entry& entry_of(map_kind kind) {
  for (const kind_entry& e : kKinds) {
    if (e.kind == kind) return e;
  }
  // Reached only by a value that is not in the table, which then counts as the mean.
  return kKinds[0];
}

const composite_file& file_of(map_kind kind) {
  // The output_kind value is the index, so kCompositeFiles has to keep that enum's order.
  return kCompositeFiles[static_cast<size_t>(entry_of(kind).composite)];
}

}  // namespace

std::string_view kind_name(map_kind kind) { return file_of(kind).name; }
std::string_view byte_grid_suffix(map_kind kind) { return file_of(kind).grid_suffix; }
std::string_view kind_title(map_kind kind) { return entry_of(kind).title; }

std::optional<map_kind> kind_of_name(std::string_view name) {
  for (const kind_entry& e : kKinds) {
    if (kind_name(e.kind) == name) return e.kind;
  }
  return std::nullopt;
}

}  // namespace icecomp::map
