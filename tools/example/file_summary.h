// What one written file holds, for the generator's closing report.
#pragma once

#include <cstdint>
#include <string>

namespace icecomp_example {

struct file_summary {
  std::string name;
  int64_t records = 0;
  int64_t bytes = 0;
};

}  // namespace icecomp_example
