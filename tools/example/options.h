// Command line of the generator.
#pragma once

#include <cstdint>
#include <string>

namespace icecomp_example {

struct generator_options {
  std::string out_dir;  // required
  uint64_t seed = 1;
  int first_year = 1965;
  int last_year = 1975;
  double size = 1;     // size factor
  bool noisy = false;  // --noisy: scattered values and land
  bool help = false;
};

struct parsed_options {
  generator_options options;
  std::string error;  // empty when the command line is valid
};

parsed_options parse_options(int argc, const char* const* argv);
std::string usage_text();

}  // namespace icecomp_example
