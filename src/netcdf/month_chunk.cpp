#include "netcdf/month_chunk.h"

#include <zlib.h>

#include <stdexcept>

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

// A deflate stream per thread, set up once per level and reset per chunk
// (setting one up costs more than a chunk of mostly uniform cells).
class thread_deflater {
 public:
  ~thread_deflater() {
    if (level_ >= 0) deflateEnd(&stream_);
  }
  z_stream& for_level(int level) {
    if (level_ != level) {
      if (level_ >= 0) deflateEnd(&stream_);
      level_ = -1;
      stream_ = z_stream{};
      if (deflateInit(&stream_, level) != Z_OK) throw std::runtime_error("zlib: deflateInit failed");
      level_ = level;
    } else {
      deflateReset(&stream_);
    }
    return stream_;
  }

 private:
  z_stream stream_{};
  int level_ = -1;
};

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

  // Deflated into a scratch buffer of the worst-case size, then copied out
  // at the size it came to, so that the chunks waiting for the file hold
  // only their compressed bytes.
  thread_local thread_deflater deflater;
  thread_local std::vector<uint8_t> packed;
  z_stream& z = deflater.for_level(level);
  packed.resize(deflateBound(&z, raw_size));
  z.next_in = raw.data();
  z.avail_in = static_cast<uInt>(raw_size);
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("zlib: deflate did not finish");
  out.size = packed.size() - z.avail_out;
  out.bytes.assign(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(out.size));
}

}  // namespace icecomp
