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

// Four cells a step. The value of each raw byte is worked out in its
// 64-bit lane; min and max are taken on every byte of the word against
// 127 and -128 elsewhere, which leave the other fields as they are.
__attribute__((target("avx2"))) int fold_avx2(const vector_fold& fold, const unsigned char* bytes,
                                              cell_stat* cells, int n, int32_t& accepted) {
  const int end = n / 4 * 4;
  const auto limits = _mm256_set1_epi64x(static_cast<long long>(kLaneLimits));
  auto* words = reinterpret_cast<__m256i*>(cells);
  __m256i danger = _mm256_setzero_si256();
  for (int j = 0; j < end; j += 4)
    danger = _mm256_or_si256(danger, _mm256_cmpgt_epi16(_mm256_loadu_si256(words + j / 4), limits));
  if (!_mm256_testz_si256(danger, danger)) return 0;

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
  for (int j = 0; j < end; j += 4) {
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
