#include "map/map_kind.h"

#include <array>

namespace icecomp::map {
namespace {

struct kind_entry {
  map_kind kind;
  std::string_view name;
  std::string_view title;
};

constexpr std::array<kind_entry, 5> kKinds = {{
    {map_kind::mean, "mea", "mean concentration"},
    {map_kind::count, "num", "observation count"},
    {map_kind::maximum, "max", "maximum concentration"},
    {map_kind::minimum, "min", "minimum concentration"},
    {map_kind::source, "src", "data source"},
}};

const kind_entry& entry_of(map_kind kind) {
  for (const kind_entry& e : kKinds) {
    if (e.kind == kind) return e;
  }
  return kKinds[0];
}

}  // namespace

std::string_view kind_name(map_kind kind) { return entry_of(kind).name; }
std::string_view kind_title(map_kind kind) { return entry_of(kind).title; }

std::optional<map_kind> kind_of_name(std::string_view name) {
  for (const kind_entry& e : kKinds) {
    if (e.name == name) return e.kind;
  }
  return std::nullopt;
}

}  // namespace icecomp::map
