#include "netcdf/deflate_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#if ICECOMP_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#elif ICECOMP_HAVE_LIBDEFLATE
#include <libdeflate.h>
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

// ISA-L's plain deflate body (its level 0) with Huffman codes made for the
// chunk from the chunk's own symbol counts: three times libdeflate's speed
// on the month chunks, and streams about the size of zlib's level 1. Its
// levels 1 and 2 are no faster here and not repeatable: on this kind of
// machine one run in twenty wrote a few chunks differently (other matches,
// as valid), depending on where the buffers lay in memory.
void fast_deflate(const uint8_t* in, size_t n, std::vector<uint8_t>& out) {
  thread_local isal_hufftables tables;
  thread_local std::vector<uint8_t> packed;
  isal_zstream z;
  std::memset(&z, 0, sizeof z);
  isal_deflate_stateless_init(&z);
  if (n > 0) {
    isal_huff_histogram counts;
    std::memset(&counts, 0, sizeof counts);
    isal_update_histogram(const_cast<uint8_t*>(in), static_cast<int>(n), &counts);
    if (isal_create_hufftables(&tables, &counts) != 0)
      throw std::runtime_error("ISA-L: no Huffman code for the chunk");
    z.hufftables = &tables;
  }
  // Room for the chunk stored as it is (a stored block costs 5 bytes per
  // 64 KiB), with the zlib header and check.
  packed.resize(n + (n / 65535 + 1) * 5 + 64);
  z.level = 0;
  z.gzip_flag = IGZIP_ZLIB;
  z.end_of_stream = 1;
  z.next_in = const_cast<uint8_t*>(in);
  z.avail_in = static_cast<uint32_t>(n);
  z.next_out = packed.data();
  z.avail_out = static_cast<uint32_t>(packed.size());
  if (isal_deflate_stateless(&z) != COMP_OK)
    throw std::runtime_error("ISA-L: the stream did not fit its bound");
  out.assign(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(z.total_out));
}

#elif ICECOMP_HAVE_LIBDEFLATE

// A whole-buffer compressor per thread, made once: its output is a function
// of the input bytes and the level alone.
void fast_deflate(const uint8_t* in, size_t n, std::vector<uint8_t>& out) {
  struct compressor {
    libdeflate_compressor* c = libdeflate_alloc_compressor(1);
    ~compressor() { libdeflate_free_compressor(c); }
  };
  thread_local compressor level1;
  thread_local std::vector<uint8_t> packed;
  if (level1.c == nullptr) throw std::bad_alloc();
  packed.resize(libdeflate_zlib_compress_bound(level1.c, n));
  const size_t size = libdeflate_zlib_compress(level1.c, in, n, packed.data(), packed.size());
  if (size == 0) throw std::runtime_error("libdeflate: the stream did not fit its bound");
  out.assign(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
}

#endif

}  // namespace

const char* level1_encoder() {
#if ICECOMP_HAVE_ISAL
  return "ISA-L";
#elif ICECOMP_HAVE_LIBDEFLATE
  return "libdeflate";
#else
  return "zlib";
#endif
}

void deflate_stream(const uint8_t* in, size_t n, int level, std::vector<uint8_t>& out) {
#if ICECOMP_HAVE_ISAL || ICECOMP_HAVE_LIBDEFLATE
  if (level == 1) return fast_deflate(in, n, out);
#endif
  zlib_deflate(in, n, level, out);
}

}  // namespace icecomp
