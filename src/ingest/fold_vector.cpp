#include "ingest/fold_vector.h"

#include <algorithm>
#include <cstring>

#include "ingest/cell_word.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace icecomp {

namespace {

// The screened value of raw byte b by the plain rule.
int plain_value(int b, int excluded) {
  const int sb = static_cast<int8_t>(static_cast<uint8_t>(b));
  if (sb < 0 || sb > 110) return kNoObservation;
  const int v = std::min(sb, 101);
  return v == excluded ? kNoObservation : v;
}

bool follows_plain_rule(const screening_lookup& values, int excluded) {
  for (int b = 0; b < 256; ++b) {
    if (values[static_cast<size_t>(b)] != plain_value(b, excluded)) return false;
  }
  return true;
}

#if defined(__x86_64__)

// A cell whose count is at most 32766 and whose sum is at most 32767 - 101
// takes any value without passing 32767, and without a carry from one
// field of its word into the next. A step that holds any other cell is
// left to the exact fold.
constexpr uint64_t kSafeLimits = uint64_t{32766} << 16 | uint64_t{32767 - 101};
// Limits per 16-bit lane of a cell word: sum, count, then min/max and
// src/pad, which never pass 0x7FFF.
constexpr uint64_t kLaneLimits = uint64_t{0x7FFF'7FFF} << 32 | kSafeLimits;

constexpr uint64_t kNumField = uint64_t{0xFFFF} << 16;
constexpr uint64_t kSrcField = uint64_t{0xFF} << kSrcShift;
constexpr uint64_t kOneCount = uint64_t{1} << 16;
constexpr uint64_t kAll7F = 0x7F7F'7F7F'7F7F'7F7FULL;
constexpr uint64_t kAll80 = 0x8080'8080'8080'8080ULL;

uint64_t source_at(int8_t code) { return uint64_t{static_cast<uint8_t>(code)} << kSrcShift; }

// 32 cells a step in AVX2. The raw bytes are screened 32 at a time in
// byte lanes; each cell then gets a descriptor dword [value or 0, 1 or 0,
// new-min candidate, new-max candidate], widened to its 64-bit lane. For a
// byte taken the candidates are its value, otherwise 127 and -128, which
// leave min and max as they are.
struct avx2_block_fold {
  __m256i minus_one, past_special, special, excluded, one, all_7f, all_80;  // byte lanes
  __m256i to_add;        // descriptor -> [value, 0, 1, 0, 0...]: the sum's and the count's increments
  __m256i to_min_max;    // descriptor -> [0, 0, 0, 0, lo, hi, hi, 0]
  __m256i fill_min_max;  // -128 in the bytes to_min_max leaves 0, so max/min keep them
  __m256i min_byte;      // top bit in the min byte: take it from the min, the rest from the max
  __m256i min_max_top;   // top bit in the min and max bytes
  __m256i code, mixed;   // the source codes in the source byte
  __m256i zero;

  __attribute__((target("avx2"))) explicit avx2_block_fold(const vector_fold& fold) {
    minus_one = _mm256_set1_epi8(-1);
    past_special = _mm256_set1_epi8(111);
    special = _mm256_set1_epi8(101);
    excluded = _mm256_set1_epi8(static_cast<char>(fold.excluded));
    one = _mm256_set1_epi8(1);
    all_7f = _mm256_set1_epi8(0x7F);
    all_80 = _mm256_set1_epi8(static_cast<char>(0x80));
    const char z = static_cast<char>(0x80);  // a shuffle index that gives 0
    to_add = _mm256_setr_epi8(0, z, 1, z, z, z, z, z, 8, z, 9, z, z, z, z, z, 0, z, 1, z, z, z, z, z, 8, z, 9,
                              z, z, z, z, z);
    to_min_max = _mm256_setr_epi8(z, z, z, z, 2, 3, 3, z, z, z, z, z, 10, 11, 11, z, z, z, z, z, 2, 3, 3, z,
                                  z, z, z, z, 10, 11, 11, z);
    fill_min_max = _mm256_set1_epi64x(static_cast<long long>(
        kAll80 & ~(byte_at(-1, kMinShift) | byte_at(-1, kMaxShift) | byte_at(-1, kSrcShift))));
    min_byte = _mm256_set1_epi64x(static_cast<long long>(byte_at(0x80, kMinShift)));
    min_max_top =
        _mm256_set1_epi64x(static_cast<long long>(byte_at(0x80, kMinShift) | byte_at(0x80, kMaxShift)));
    code = _mm256_set1_epi64x(static_cast<long long>(source_at(fold.code)));
    mixed = _mm256_set1_epi64x(static_cast<long long>(source_at(fold.mixed)));
    zero = _mm256_setzero_si256();
  }

  // Four cells from their widened descriptors.
  __attribute__((target("avx2"))) void fold4(__m256i* word, __m256i descriptor) const {
    const __m256i w = _mm256_loadu_si256(word);
    const __m256i add = _mm256_shuffle_epi8(descriptor, to_add);
    // The source byte carries the max candidate too: -128 (top bit set)
    // for a byte not taken, so it doubles as the mask of the source below.
    const __m256i lo_hi = _mm256_or_si256(_mm256_shuffle_epi8(descriptor, to_min_max), fill_min_max);
    const __m256i t = _mm256_blendv_epi8(_mm256_max_epi8(w, lo_hi), _mm256_min_epi8(w, lo_hi), min_byte);
    // The first value sets the source (count 0); a value under another
    // code makes it the mixed code.
    const __m256i num_zero = _mm256_slli_epi64(_mm256_cmpeq_epi16(w, zero), 32);  // count lane -> source lane
    const __m256i keep_code = _mm256_or_si256(num_zero, _mm256_cmpeq_epi8(w, code));
    const __m256i src = _mm256_blendv_epi8(mixed, code, keep_code);
    const __m256i merged = _mm256_blendv_epi8(src, t, _mm256_or_si256(lo_hi, min_max_top));
    _mm256_storeu_si256(word, _mm256_add_epi64(merged, add));
  }
};

// Blocks of 32 cells as above, then the rest four cells a step: there the
// value of each raw byte is worked out in its 64-bit lane, and min and max
// are taken on every byte of the word against 127 and -128 elsewhere,
// which leave the other fields as they are.
__attribute__((target("avx2,popcnt"))) int fold_avx2(const vector_fold& fold, const unsigned char* bytes,
                                                     cell_stat* cells, int n, int32_t& accepted) {
  const int end = n / 4 * 4;
  const auto limits = _mm256_set1_epi64x(static_cast<long long>(kLaneLimits));
  auto* words = reinterpret_cast<__m256i*>(cells);
  __m256i danger = _mm256_setzero_si256();
  for (const __m256i *w = words, *stop = words + end / 4; w < stop; ++w)
    danger = _mm256_or_si256(danger, _mm256_cmpgt_epi16(_mm256_loadu_si256(w), limits));
  if (!_mm256_testz_si256(danger, danger)) return 0;

  // Blocks of 32 cells.
  const avx2_block_fold block(fold);
  int j = 0;
  int32_t block_taken = 0;
  for (; j + 32 <= end; j += 32) {
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + j));
    const __m256i valid =
        _mm256_and_si256(_mm256_cmpgt_epi8(b, block.minus_one), _mm256_cmpgt_epi8(block.past_special, b));
    const __m256i v = _mm256_min_epi8(b, block.special);
    const __m256i ok = _mm256_andnot_si256(_mm256_cmpeq_epi8(v, block.excluded), valid);
    block_taken += __builtin_popcount(static_cast<uint32_t>(_mm256_movemask_epi8(ok)));
    const __m256i value = _mm256_and_si256(v, ok);
    const __m256i counted = _mm256_and_si256(ok, block.one);
    const __m256i lo = _mm256_blendv_epi8(block.all_7f, v, ok);
    const __m256i hi = _mm256_blendv_epi8(block.all_80, v, ok);
    // Descriptor dwords; unpacking works within 128-bit halves, so the
    // low half holds cells 0..15 of the block and the high half 16..31.
    const __m256i vc_low = _mm256_unpacklo_epi8(value, counted);
    const __m256i vc_high = _mm256_unpackhi_epi8(value, counted);
    const __m256i lh_low = _mm256_unpacklo_epi8(lo, hi);
    const __m256i lh_high = _mm256_unpackhi_epi8(lo, hi);
    const __m256i quads[4] = {_mm256_unpacklo_epi16(vc_low, lh_low), _mm256_unpackhi_epi16(vc_low, lh_low),
                              _mm256_unpacklo_epi16(vc_high, lh_high),
                              _mm256_unpackhi_epi16(vc_high, lh_high)};
    __m256i* at = words + j / 4;
    for (int q = 0; q < 4; ++q) {
      block.fold4(at + q, _mm256_cvtepu32_epi64(_mm256_castsi256_si128(quads[q])));
      block.fold4(at + 4 + q, _mm256_cvtepu32_epi64(_mm256_extracti128_si256(quads[q], 1)));
    }
  }
  accepted += block_taken;

  const auto minus_one = _mm256_set1_epi64x(-1);
  const auto past_special = _mm256_set1_epi64x(111);
  const auto special = _mm256_set1_epi64x(101);
  const auto excluded = _mm256_set1_epi64x(fold.excluded);
  const auto one_count = _mm256_set1_epi64x(static_cast<long long>(kOneCount));
  const auto all_7f = _mm256_set1_epi64x(static_cast<long long>(kAll7F));
  const auto all_80 = _mm256_set1_epi64x(static_cast<long long>(kAll80));
  const auto x7f = _mm256_set1_epi64x(0x7F);
  const auto x80 = _mm256_set1_epi64x(0x80);
  const auto num_field = _mm256_set1_epi64x(static_cast<long long>(kNumField));
  const auto src_field = _mm256_set1_epi64x(static_cast<long long>(kSrcField));
  const auto code = _mm256_set1_epi64x(static_cast<long long>(source_at(fold.code)));
  const auto mixed = _mm256_set1_epi64x(static_cast<long long>(source_at(fold.mixed)));
  const auto zero = _mm256_setzero_si256();
  __m256i taken = zero;
  for (; j < end; j += 4) {
    const __m256i w = _mm256_loadu_si256(words + j / 4);
    int32_t four;
    std::memcpy(&four, bytes + j, sizeof four);
    const __m256i b = _mm256_cvtepi8_epi64(_mm_cvtsi32_si128(four));
    const __m256i v = _mm256_blendv_epi8(b, special, _mm256_cmpgt_epi64(b, special));
    const __m256i valid =
        _mm256_and_si256(_mm256_cmpgt_epi64(b, minus_one), _mm256_cmpgt_epi64(past_special, b));
    const __m256i ok = _mm256_andnot_si256(_mm256_cmpeq_epi64(v, excluded), valid);
    const __m256i add = _mm256_and_si256(ok, _mm256_add_epi64(v, one_count));
    const __m256i lo = _mm256_xor_si256(
        all_7f, _mm256_and_si256(ok, _mm256_slli_epi64(_mm256_xor_si256(v, x7f), kMinShift)));
    const __m256i hi = _mm256_xor_si256(
        all_80, _mm256_and_si256(ok, _mm256_slli_epi64(_mm256_xor_si256(v, x80), kMaxShift)));
    __m256i t = _mm256_max_epi8(_mm256_min_epi8(w, lo), hi);
    // The first value sets the source; a value under another code makes
    // it the mixed code.
    const __m256i keep_code = _mm256_or_si256(_mm256_cmpeq_epi64(_mm256_and_si256(w, num_field), zero),
                                              _mm256_cmpeq_epi64(_mm256_and_si256(w, src_field), code));
    const __m256i src = _mm256_blendv_epi8(mixed, code, keep_code);
    t = _mm256_blendv_epi8(t, src, _mm256_and_si256(ok, src_field));
    _mm256_storeu_si256(words + j / 4, _mm256_add_epi64(t, add));
    taken = _mm256_sub_epi64(taken, ok);
  }
  alignas(32) int64_t sums[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(sums), taken);
  accepted += static_cast<int32_t>(sums[0] + sums[1] + sums[2] + sums[3]);
  return end;
}

// GCC 12 takes the undefined pass-through operand of some AVX-512
// intrinsics for an uninitialised variable.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Eight cells a step, the same work as fold_avx2 with mask registers.
__attribute__((target("avx512f,avx512bw"))) int fold_avx512(const vector_fold& fold,
                                                            const unsigned char* bytes, cell_stat* cells,
                                                            int n, int32_t& accepted) {
  const int end = n / 8 * 8;
  const auto limits = _mm512_set1_epi64(static_cast<long long>(kLaneLimits));
  __mmask32 danger = 0;
  for (int j = 0; j < end; j += 8) danger |= _mm512_cmpgt_epi16_mask(_mm512_loadu_si512(cells + j), limits);
  if (danger != 0) return 0;

  const auto zero = _mm512_setzero_si512();
  const auto last_special = _mm512_set1_epi64(110);
  const auto special = _mm512_set1_epi64(101);
  const auto excluded = _mm512_set1_epi64(fold.excluded);
  const auto one_count = _mm512_set1_epi64(static_cast<long long>(kOneCount));
  const auto all_7f = _mm512_set1_epi64(static_cast<long long>(kAll7F));
  const auto all_80 = _mm512_set1_epi64(static_cast<long long>(kAll80));
  const auto all_7f_but_min = _mm512_set1_epi64(static_cast<long long>(kAll7F & ~byte_at(-1, kMinShift)));
  const auto all_80_but_max = _mm512_set1_epi64(static_cast<long long>(kAll80 & ~byte_at(-1, kMaxShift)));
  const auto num_field = _mm512_set1_epi64(static_cast<long long>(kNumField));
  const auto src_field = _mm512_set1_epi64(static_cast<long long>(kSrcField));
  const auto code = _mm512_set1_epi64(static_cast<long long>(source_at(fold.code)));
  const auto mixed = _mm512_set1_epi64(static_cast<long long>(source_at(fold.mixed)));
  int32_t taken = 0;
  for (int j = 0; j < end; j += 8) {
    const __m512i w = _mm512_loadu_si512(cells + j);
    const __m512i b = _mm512_cvtepi8_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + j)));
    const __m512i v = _mm512_min_epi64(b, special);
    __mmask8 ok = _mm512_cmpge_epi64_mask(b, zero);
    ok = _mm512_mask_cmple_epi64_mask(ok, b, last_special);
    ok = _mm512_mask_cmpneq_epi64_mask(ok, v, excluded);
    const __m512i add = _mm512_maskz_add_epi64(ok, v, one_count);
    const __m512i lo = _mm512_mask_or_epi64(all_7f, ok, _mm512_slli_epi64(v, kMinShift), all_7f_but_min);
    const __m512i hi = _mm512_mask_or_epi64(all_80, ok, _mm512_slli_epi64(v, kMaxShift), all_80_but_max);
    __m512i t = _mm512_max_epi8(_mm512_min_epi8(w, lo), hi);
    const __mmask8 keep_code =
        _mm512_testn_epi64_mask(w, num_field) | _mm512_cmpeq_epi64_mask(_mm512_and_si512(w, src_field), code);
    const __m512i src = _mm512_mask_blend_epi64(keep_code, mixed, code);
    // In the lanes taken, the source field from src, the rest from t.
    t = _mm512_mask_ternarylogic_epi64(t, ok, src_field, src, 0xB8);
    _mm512_storeu_si512(cells + j, _mm512_add_epi64(t, add));
    taken += __builtin_popcount(ok);
  }
  accepted += taken;
  return end;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif  // __x86_64__

}  // namespace

vector_width best_vector_width() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) return vector_width::avx512;
  if (__builtin_cpu_supports("avx2")) return vector_width::avx2;
#endif
  return vector_width::none;
}

vector_fold make_vector_fold(const screening_lookup& values, int8_t code, int8_t mixed, vector_width width) {
  vector_fold fold;
  fold.code = code;
  fold.mixed = mixed;
  if (width == vector_width::none) return fold;
  for (int excluded = -1; excluded <= 101; ++excluded) {
    if (follows_plain_rule(values, excluded)) {
      fold.width = width;
      fold.excluded = excluded;
      break;
    }
  }
  return fold;
}

int fold_vector(const vector_fold& fold, const unsigned char* bytes, cell_stat* cells, int n,
                int32_t& accepted) {
#if defined(__x86_64__)
  switch (fold.width) {
    case vector_width::avx512:
      return fold_avx512(fold, bytes, cells, n, accepted);
    case vector_width::avx2:
      return fold_avx2(fold, bytes, cells, n, accepted);
    case vector_width::none:
      break;
  }
#else
  (void)bytes;
  (void)cells;
  (void)n;
  (void)accepted;
#endif
  return 0;
}

}  // namespace icecomp
