// The data sources: each national ice service once, with the code its cells
// carry in the store, the label of its column in the statistics and the raw
// source byte that stands for it in the blended archive.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace icecomp {

struct data_source {
  std::string_view label;  // column label of the statistics, at most 8 characters
  int8_t code;             // source code in the store and in the control list
  uint8_t archive_byte;    // raw byte of the archive's source file
};

// In the order of the statistics' columns. The archive's byte 40 (Varsk) is
// taken only when asked for (-varsk 1).
inline constexpr std::array<data_source, 9> kDataSources = {{
    {"AARI", 40, 120},
    {"CIS", 50, 110},
    {"NIC", 60, 90},
    {"BSIM", 30, 100},
    {"DMI", 10, 10},
    {"JMA", 20, 20},
    {"JIC", 70, 50},
    {"NAVO", 80, 30},
    {"Varsk", 90, 40},
}};

// The code of a cell that received observations under more than one code.
inline constexpr int8_t kMixedSourceCode = 5;
inline constexpr std::string_view kMixedSourceLabel = "mixed";

// The archive's raw byte of the Varsk charts.
inline constexpr uint8_t kVarskArchiveByte = 40;

// The source of `code`, or nullptr when no service has it.
constexpr const data_source* source_of_code(int code) {
  for (const data_source& s : kDataSources) {
    if (s.code == code) return &s;
  }
  return nullptr;
}

}  // namespace icecomp
