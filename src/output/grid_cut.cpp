#include "output/grid_cut.h"

#include "output/output_kind.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace icecomp {

namespace {

inline void cut_cell(const cell_stat& c, const kind_rows& out, int i) {
  out[kind_mea][i] = static_cast<uint8_t>(c.mea);  // low 8 bits
  // A count above 255 is written as 255 rather than modulo 256, so a busy
  // cell never reads as "no observation". A negative count can only be an
  // overflowed one, so it takes 255 as well.
  const auto n = static_cast<uint16_t>(c.num);
  out[kind_num][i] = n > 255 ? uint8_t{255} : static_cast<uint8_t>(n);
  out[kind_max][i] = static_cast<uint8_t>(c.max);
  out[kind_min][i] = static_cast<uint8_t>(c.min);
  out[kind_src][i] = static_cast<uint8_t>(c.src);
}

#if defined(__x86_64__)

// 16 cells a step. A cell is the 8 bytes [mea lo, mea hi, num lo, num hi,
// min, max, src, 0]; four of them fill a register. The count is capped as
// an unsigned 16-bit word, then each 128-bit half (two cells a, b) is
// shuffled to the words [mea a b, num a b, max a b, min a b, src a b], and
// the words of the four registers are transposed into 16 bytes per kind.
__attribute__((target("avx2"))) int cut_avx2(const cell_stat* cells, int n, const kind_rows& out) {
  const int end = n / 16 * 16;
  // 255 in the count's word, no limit in the others.
  const __m256i cap = _mm256_set1_epi64x(static_cast<long long>(0xFFFF'FFFF'00FF'FFFFULL));
  const char z = static_cast<char>(0x80);  // a shuffle index that gives 0
  const __m256i to_words = _mm256_setr_epi8(0, 8, 2, 10, 5, 13, 4, 12, 6, 14, z, z, z, z, z, z, 0, 8, 2, 10,
                                            5, 13, 4, 12, 6, 14, z, z, z, z, z, z);
  // After the transposition a kind's words come as cell pairs 0, 2, 4, 6,
  // 1, 3, 5, 7 (of 16-bit pairs); this puts them in order.
  const __m256i in_order = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9,
                                            2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
  const auto* in = reinterpret_cast<const __m256i*>(cells);
  for (int j = 0; j < end; j += 16, in += 4) {
    __m256i r[4];
    for (int q = 0; q < 4; ++q)
      r[q] = _mm256_shuffle_epi8(_mm256_min_epu16(_mm256_loadu_si256(in + q), cap), to_words);
    const __m256i lo01 = _mm256_unpacklo_epi16(r[0], r[1]);
    const __m256i lo23 = _mm256_unpacklo_epi16(r[2], r[3]);
    const __m256i hi01 = _mm256_unpackhi_epi16(r[0], r[1]);
    const __m256i hi23 = _mm256_unpackhi_epi16(r[2], r[3]);
    // Each half: the kind's four words of the four registers, then the
    // next kind's; the halves hold the first and second cell pair of each
    // register.
    const __m256i mea_num = _mm256_unpacklo_epi32(lo01, lo23);
    const __m256i max_min = _mm256_unpackhi_epi32(lo01, lo23);
    const __m256i src = _mm256_unpacklo_epi32(hi01, hi23);
    // The first halves' words of a kind next to the second halves'.
    const __m256i a = _mm256_shuffle_epi8(_mm256_permute4x64_epi64(mea_num, 0xD8), in_order);
    const __m256i b = _mm256_shuffle_epi8(_mm256_permute4x64_epi64(max_min, 0xD8), in_order);
    const __m256i c = _mm256_shuffle_epi8(_mm256_permute4x64_epi64(src, 0xD8), in_order);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out[kind_mea] + j), _mm256_castsi256_si128(a));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out[kind_num] + j), _mm256_extracti128_si256(a, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out[kind_max] + j), _mm256_castsi256_si128(b));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out[kind_min] + j), _mm256_extracti128_si256(b, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out[kind_src] + j), _mm256_castsi256_si128(c));
  }
  return end;
}

bool has_avx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

#endif  // __x86_64__

}  // namespace

void cut_grid_bytes_plain(const cell_stat* cells, int n, const kind_rows& out) {
  for (int i = 0; i < n; ++i) cut_cell(cells[i], out, i);
}

void cut_grid_bytes(const cell_stat* cells, int n, const kind_rows& out) {
  int done = 0;
#if defined(__x86_64__)
  if (has_avx2()) done = cut_avx2(cells, n, out);
#endif
  for (int i = done; i < n; ++i) cut_cell(cells[i], out, i);
}

}  // namespace icecomp
