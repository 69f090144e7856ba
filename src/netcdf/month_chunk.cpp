#include "netcdf/month_chunk.h"

#include "netcdf/deflate_encoder.h"
#include "netcdf/write_netcdf.h"

namespace icecomp {

namespace {

template <class Field>
void cut_bytes(const cell_stat* slice, int min_obs, uint8_t* raw, Field field) {
  for (int k = 0; k < kCells; ++k) {
    const cell_stat& c = slice[k];
    raw[k] = c.num >= min_obs ? static_cast<uint8_t>(field(c)) : static_cast<uint8_t>(kNetcdfByteFill);
  }
}

}  // namespace

void cut_chunk(const cell_stat* slice, cell_variable v, int min_obs, bool shuffled, uint8_t* raw) {
  switch (v) {
    case cell_variable::ice_conc:
      return cut_bytes(slice, min_obs, raw, [](const cell_stat& c) { return c.mea; });
    case cell_variable::ice_conc_min:
      return cut_bytes(slice, min_obs, raw, [](const cell_stat& c) { return c.min; });
    case cell_variable::ice_conc_max:
      return cut_bytes(slice, min_obs, raw, [](const cell_stat& c) { return c.max; });
    case cell_variable::source:
      return cut_bytes(slice, min_obs, raw, [](const cell_stat& c) { return c.src; });
    case cell_variable::nobs:
      break;
  }
  // An empty cell's count is 0 as the finalisation leaves it; a count is
  // never negative once the ingestion has checked it.
  for (int k = 0; k < kCells; ++k) {
    const auto n = static_cast<uint16_t>(slice[k].num);
    if (shuffled) {
      raw[k] = static_cast<uint8_t>(n);
      raw[kCells + k] = static_cast<uint8_t>(n >> 8);
    } else {
      raw[2 * k] = static_cast<uint8_t>(n);
      raw[2 * k + 1] = static_cast<uint8_t>(n >> 8);
    }
  }
}

void encode_chunk(const cell_stat* slice, cell_variable v, int min_obs, int level, encoded_chunk& out) {
  const size_t raw_size = chunk_bytes(v);
  if (level == 0) {
    out.bytes.resize(raw_size);
    cut_chunk(slice, v, min_obs, false, out.bytes.data());
    out.size = raw_size;
    return;
  }
  thread_local std::vector<uint8_t> raw;
  raw.resize(raw_size);
  cut_chunk(slice, v, min_obs, true, raw.data());

  deflate_stream(raw.data(), raw_size, level, out.bytes);
  out.size = out.bytes.size();
}

}  // namespace icecomp
