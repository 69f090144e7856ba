// Which contributor supplied each cell of the blended archive, as the
// archive's own raw source bytes: 10 DMI, 20 JMA, 30 NAVO, 40 Varsk,
// 50 JIC, 90 NIC, 100 BSIM, 110 CIS, 120 AARI, and 60, 70 and 80 for
// contributors whose cells the composite leaves out.
#pragma once

#include <cstdint>

#include "value_noise.h"

namespace icecomp_example {

// The contributors of one month of the archive. Each 30-degree sector of
// longitude has a main contributor that changes with the era, and a second
// one that supplies patches of it; the enclosed seas and the pole have
// their own.
class archive_sources {
 public:
  archive_sources(uint64_t seed, int year, int month);
  // Raw source byte of a sea cell; `sea` as in geography::sea.
  uint8_t at(int col, int row, int sea) const;

 private:
  int year_;
  value_noise patches_;
};

}  // namespace icecomp_example
