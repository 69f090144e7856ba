// The colours of the maps: a perceptually uniform sequential scale for
// concentrations, another for counts, a categorical palette for sources and
// a neutral grey for empty cells.
#pragma once

#include <cstdint>
#include <string>

namespace icecomp::map {

struct rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const rgb&, const rgb&) = default;
};

// Cells without any observation: a grey that no scale below reaches.
inline constexpr rgb kEmptyCellColour{200, 200, 200};
// The page around the map.
inline constexpr rgb kBackgroundColour{255, 255, 255};
// The charts' special values (101): outside the sequential scale.
inline constexpr rgb kSpecialValueColour{230, 60, 170};

// A concentration 0..100 along viridis (dark blue-violet at 0, yellow at
// 100); 101 gets kSpecialValueColour.
rgb concentration_colour(int percent);
// Where `fraction` (0..1) lies on plasma (blue-violet to yellow through
// red, no grey): counts, so that their map never reads as a concentration
// map or as empty cells.
rgb count_scale_colour(double fraction);
// The colour of count `n` on a map whose largest count is `largest`: 1 at
// the dark end, `largest` at the light end.
rgb count_colour(int n, int largest);
// A fixed colour for each service's code and for mixed sources (5), so that
// a service keeps its colour from map to map; other codes (archive bytes
// passed through) cycle through further colours.
rgb source_colour(int code);
// The label of a source code: the source table's, "mixed" for 5, else
// "code N".
std::string source_label(int code);

}  // namespace icecomp::map
