/*
 * Turns the values of map cells into colours and source codes into labels. Concentrations and
 * counts are brought to a fraction from 0 to 1, which one sampling function looks up in a table of
 * 33 colours. Source codes are matched exactly and take a fixed colour from a list. Nothing is
 * kept between calls, so equal arguments give equal colours.
 */
#include "map/palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "base/source_table.h"

namespace icecomp::map {
namespace {

// 33 samples of each scale at equal steps, interpolated linearly between.
constexpr std::array<rgb, 33> kViridis = {{
    {68, 1, 84},    {71, 13, 96},   {72, 24, 106},  {72, 35, 116},  {71, 45, 123},  {69, 55, 129},
    {66, 64, 134},  {62, 73, 137},  {59, 82, 139},  {55, 91, 141},  {51, 99, 141},  {47, 107, 142},
    {44, 114, 142}, {41, 122, 142}, {38, 130, 142}, {35, 137, 142}, {33, 145, 140}, {31, 152, 139},
    {31, 160, 136}, {34, 167, 133}, {40, 174, 128}, {50, 182, 122}, {63, 188, 115}, {78, 195, 107},
    {94, 201, 98},  {112, 207, 87}, {132, 212, 75}, {152, 216, 62}, {173, 220, 48}, {194, 223, 35},
    {216, 226, 25}, {236, 229, 27}, {253, 231, 37},
}};

constexpr std::array<rgb, 33> kPlasma = {{
    {13, 8, 135},   {34, 6, 144},   {49, 5, 151},   {63, 4, 156},   {76, 2, 161},   {89, 1, 165},
    {102, 0, 167},  {114, 1, 168},  {126, 3, 168},  {138, 9, 165},  {149, 17, 161}, {160, 26, 156},
    {170, 35, 149}, {179, 44, 142}, {188, 53, 135}, {196, 62, 127}, {204, 71, 120}, {211, 81, 113},
    {218, 90, 106}, {224, 99, 99},  {230, 108, 92}, {235, 118, 85}, {240, 128, 78}, {245, 139, 71},
    {248, 149, 64}, {251, 161, 57}, {253, 172, 51}, {254, 184, 44}, {253, 197, 39}, {252, 210, 37},
    {248, 223, 37}, {244, 237, 39}, {240, 249, 33},
}};

// The fraction becomes a position from 0 to 32 in a table of 33. Stopping low one short of the
// last entry keeps low + 1 inside the table: fraction 1 gives low 31 and t 1, the last colour. On
// kViridis 0.01 gives position 0.32, which mixes {68, 1, 84} and {71, 13, 96} to {69, 5, 88}.
rgb sample(std::span<const rgb> scale, double fraction) {
  const double position = std::clamp(fraction, 0.0, 1.0) * static_cast<double>(scale.size() - 1);
  const size_t low = std::min(static_cast<size_t>(position), scale.size() - 2);
  const double t = position - static_cast<double>(low);
  auto mix = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
  return rgb{mix(scale[low].r, scale[low + 1].r), mix(scale[low].g, scale[low + 1].g),
             mix(scale[low].b, scale[low + 1].b)};
}

// One colour per entry of the source table, in its order, then mixed.
constexpr std::array<rgb, 9> kServiceColours = {{
    {31, 119, 180},   // AARI
    {255, 127, 14},   // CIS
    {44, 160, 44},    // NIC
    {214, 39, 40},    // BSIM
    {148, 103, 189},  // DMI
    {140, 86, 75},    // JMA
    {227, 119, 194},  // JIC
    {188, 189, 34},   // NAVO
    {23, 190, 207},   // Varsk
}};
constexpr rgb kMixedColour{30, 30, 30};
constexpr std::array<rgb, 6> kOtherCodeColours = {{
    {174, 199, 232},
    {255, 187, 120},
    {152, 223, 138},
    {255, 152, 150},
    {197, 176, 213},
    {196, 156, 148},
}};

}  // namespace

rgb concentration_colour(int percent) {
  if (percent > 100) return kSpecialValueColour;
  return sample(kViridis, percent / 100.0);
}

rgb count_scale_colour(double fraction) { return sample(kPlasma, fraction); }

// A largest count of 1 would divide by zero below, so such a map takes the light end. Otherwise
// count 3 of at most 5 gives 2 / 4, the middle of the scale.
rgb count_colour(int n, int largest) {
  if (largest <= 1) return count_scale_colour(1.0);
  return count_scale_colour(static_cast<double>(n - 1) / (largest - 1));
}

rgb source_colour(int code) {
  if (code == kMixedSourceCode) return kMixedColour;
  // The two tables are paired by position alone: reordering or extending one without the other
  // would give services wrong colours.
  for (size_t k = 0; k < kDataSources.size(); ++k) {
    if (kDataSources[k].code == code) return kServiceColours[k];
  }
  // The mask makes a negative code non-negative before the remainder is taken. Codes 20 and 26
  // both give slot 2, so other codes can share a colour.
  const size_t slot = static_cast<size_t>(code & 0xff) % kOtherCodeColours.size();
  return kOtherCodeColours[slot];
}

std::string source_label(int code) {
  if (code == kMixedSourceCode) return std::string(kMixedSourceLabel);
  if (const data_source* s = source_of_code(code)) return std::string(s->label);
  return "code " + std::to_string(code);
}

}  // namespace icecomp::map
