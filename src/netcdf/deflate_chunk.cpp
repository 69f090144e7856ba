#include "netcdf/deflate_chunk.h"

#include <zlib.h>

#include <stdexcept>

namespace icecomp {

namespace {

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

void deflate_chunk(const uint8_t* raw, size_t size, int level, encoded_chunk& out) {
  // Deflated into a scratch buffer of the worst-case size, then copied out
  // at the size it came to, so that the chunks waiting for the file hold
  // only their compressed bytes.
  thread_local thread_deflater deflater;
  thread_local std::vector<uint8_t> packed;
  z_stream& z = deflater.for_level(level);
  packed.resize(deflateBound(&z, size));
  z.next_in = const_cast<uint8_t*>(raw);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("zlib: deflate did not finish");
  out.size = packed.size() - z.avail_out;
  out.bytes.assign(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(out.size));
}

}  // namespace icecomp
