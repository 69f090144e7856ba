// The five fields of a composite month a map can show.
#pragma once

#include <optional>
#include <string_view>

namespace icecomp::map {

enum class map_kind { mean, count, maximum, minimum, source };

// The name of the kind on the command line and in file names: the suffix of
// the byte-grid file (mea, num, max, min, src).
std::string_view kind_name(map_kind kind);
// The name ending of the kind's byte-grid file ("_mea.dat").
std::string_view byte_grid_suffix(map_kind kind);
// The kind of a command-line name, or nothing for an unknown one.
std::optional<map_kind> kind_of_name(std::string_view name);
// What the map of the kind shows, for its title ("mean concentration").
std::string_view kind_title(map_kind kind);
// Whether the kind holds a concentration 0..101.
inline bool is_concentration(map_kind kind) {
  return kind == map_kind::mean || kind == map_kind::maximum || kind == map_kind::minimum;
}

}  // namespace icecomp::map
