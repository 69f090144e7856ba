#include "netcdf/deflate_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#if ICECOMP_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

namespace icecomp {

namespace {

// A zlib deflate stream per thread, set up once per level and reset per
// chunk (setting one up costs more than a chunk of mostly uniform cells).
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

void zlib_deflate(const uint8_t* in, size_t n, int level, std::vector<uint8_t>& out) {
  thread_local thread_deflater deflater;
  thread_local std::vector<uint8_t> packed;
  z_stream& z = deflater.for_level(level);
  // Deflated into a scratch buffer of the worst-case size, then copied out
  // at the size it came to, so that the chunks waiting for the file hold
  // only their compressed bytes.
  packed.resize(deflateBound(&z, static_cast<uLong>(n)));
  z.next_in = const_cast<Bytef*>(in);
  z.avail_in = static_cast<uInt>(n);
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("zlib: deflate did not finish");
  out.assign(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() - z.avail_out));
}

#if ICECOMP_HAVE_ISAL

// igzip's vector loads read a little past the end of its input, and what
// lies there can change its choice of matches (the stream stays valid, but
// its bytes would differ from run to run). So it reads a copy of the input
// followed by zeros.
constexpr size_t kInputPadding = 256;

void igzip_deflate(const uint8_t* in, size_t n, std::vector<uint8_t>& out) {
  thread_local std::vector<uint8_t> padded;
  thread_local std::vector<uint8_t> level_buffer(ISAL_DEF_LVL1_DEFAULT);
  thread_local std::vector<uint8_t> packed;
  padded.resize(n + kInputPadding);
  if (n > 0) std::memcpy(padded.data(), in, n);
  std::fill(padded.begin() + static_cast<std::ptrdiff_t>(n), padded.end(), uint8_t{0});
  // A stream never grows past a stored copy of the input: its block
  // headers and the zlib header and trailer fit in the margin.
  packed.resize(n + n / 16 + 1024);

  isal_zstream z;
  isal_deflate_stateless_init(&z);
  z.next_in = padded.data();
  z.avail_in = static_cast<uint32_t>(n);
  z.next_out = packed.data();
  z.avail_out = static_cast<uint32_t>(packed.size());
  z.end_of_stream = 1;
  z.flush = NO_FLUSH;
  z.level = 1;
  z.level_buf = level_buffer.data();
  z.level_buf_size = static_cast<uint32_t>(level_buffer.size());
  z.gzip_flag = IGZIP_ZLIB;
  const int status = isal_deflate_stateless(&z);
  if (status != COMP_OK || z.avail_in != 0)
    throw std::runtime_error("igzip: deflate failed (status " + std::to_string(status) + ")");
  out.assign(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(z.total_out));
}

#endif

}  // namespace

bool fast_level1_deflate() { return ICECOMP_HAVE_ISAL != 0; }

void deflate_stream(const uint8_t* in, size_t n, int level, std::vector<uint8_t>& out) {
#if ICECOMP_HAVE_ISAL
  if (level == 1) return igzip_deflate(in, n, out);
#endif
  zlib_deflate(in, n, level, out);
}

}  // namespace icecomp
