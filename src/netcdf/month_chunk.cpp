#include "netcdf/month_chunk.h"

#include "base/netcdf_layout.h"

namespace icecomp {

namespace {

// A concentration as the file holds it: 0..100, or the fill for a special
// value (101, the only value above 100 a cell holds), with `bit` in the
// status then.
inline uint8_t concentration(int value, uint8_t bit, uint8_t& status) {
  const bool special = value > kConcentrationValidMax;
  status = static_cast<uint8_t>(status | (special ? bit : 0));
  return special ? kConcentrationFill : static_cast<uint8_t>(value);
}

}  // namespace

void cut_month(const cell_stat* slice, int min_obs, bool shuffled, month_chunks& out) {
  for (int k = 0; k < kCellVariables; ++k)
    out.raw[static_cast<size_t>(k)].resize(chunk_bytes(cell_variable(k)));
  const auto at = [&](cell_variable v) { return out.raw[static_cast<size_t>(v)].data(); };
  uint8_t* mean = at(cell_variable::ice_conc);
  uint8_t* minimum = at(cell_variable::ice_conc_min);
  uint8_t* maximum = at(cell_variable::ice_conc_max);
  uint8_t* source = at(cell_variable::source);
  uint8_t* status = at(cell_variable::status);
  uint8_t* nobs = at(cell_variable::nobs);
  for (int k = 0; k < kCells; ++k) {
    const cell_stat& c = slice[k];
    // An empty cell's count is 0 as the finalisation leaves it; a count is
    // never negative once the ingestion has checked it.
    const auto n = static_cast<uint16_t>(c.num);
    if (shuffled) {
      nobs[k] = static_cast<uint8_t>(n);
      nobs[kCells + k] = static_cast<uint8_t>(n >> 8);
    } else {
      nobs[2 * k] = static_cast<uint8_t>(n);
      nobs[2 * k + 1] = static_cast<uint8_t>(n >> 8);
    }
    // Every field is worked out, then the counted cell keeps it and any
    // other takes the fills, with no branch on the data.
    const bool counted = c.num >= min_obs;
    uint8_t flags = 0;
    const uint8_t m = concentration(rounded_mean(c), kStatusMeanSpecial, flags);
    const uint8_t lo = concentration(c.min, kStatusMinimumSpecial, flags);
    const uint8_t hi = concentration(c.max, kStatusMaximumSpecial, flags);
    mean[k] = counted ? m : kConcentrationFill;
    minimum[k] = counted ? lo : kConcentrationFill;
    maximum[k] = counted ? hi : kConcentrationFill;
    status[k] = counted ? flags : kStatusFill;
    source[k] = counted ? static_cast<uint8_t>(c.src) : static_cast<uint8_t>(kSourceFill);
  }
  // The codes present, from the finished source chunk; the fill marks the
  // cells that do not count.
  out.codes.fill(false);
  for (int k = 0; k < kCells; ++k) out.codes[static_cast<uint8_t>(source[k] + 128)] = true;
  out.codes[static_cast<uint8_t>(kSourceFill + 128)] = false;
}

}  // namespace icecomp
