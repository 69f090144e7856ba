#include "netcdf/month_chunk.h"

#include <climits>

#include "base/counted_cell.h"
#include "base/netcdf_layout.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// The chunks' rows, by variable.
struct chunk_rows {
  uint8_t* mean;
  uint8_t* minimum;
  uint8_t* maximum;
  uint8_t* source;
  uint8_t* status;
  uint8_t* nobs;
};

chunk_rows rows_of(month_chunks& out) {
  const auto at = [&](cell_variable v) { return out.raw[static_cast<size_t>(v)].data(); };
  return {at(cell_variable::ice_conc), at(cell_variable::ice_conc_min), at(cell_variable::ice_conc_max),
          at(cell_variable::source),   at(cell_variable::status),       at(cell_variable::nobs)};
}

void size_chunks(month_chunks& out) {
  for (int k = 0; k < kCellVariables; ++k)
    out.raw[static_cast<size_t>(k)].resize(chunk_bytes(cell_variable(k)));
}

// Element k of a 16-bit little-endian chunk: planar (all low bytes, then
// all high bytes) when shuffled, interleaved otherwise.
inline void put_word(uint8_t* chunk, bool shuffled, int k, uint16_t word) {
  if (shuffled) {
    chunk[k] = static_cast<uint8_t>(word);
    chunk[kCells + k] = static_cast<uint8_t>(word >> 8);
  } else {
    chunk[2 * k] = static_cast<uint8_t>(word);
    chunk[2 * k + 1] = static_cast<uint8_t>(word >> 8);
  }
}

// Cell k of every variable.
inline void cut_cell(const cell_stat& c, int min_obs, bool shuffled, const chunk_rows& r, int k) {
  // An empty cell's count is 0 as the finalisation leaves it; a count is
  // never negative once the ingestion has checked it.
  put_word(r.nobs, shuffled, k, static_cast<uint16_t>(c.num));
  // Every field is worked out, then the counted cell keeps it and any
  // other takes the fills, with no branch on the data.
  const bool counted = counted_cell(c, min_obs);
  uint8_t flags = 0;
  const uint8_t m = concentration(rounded_mean(c), kStatusMeanSpecial, flags);
  const uint8_t lo = concentration(c.min, kStatusMinimumSpecial, flags);
  const uint8_t hi = concentration(c.max, kStatusMaximumSpecial, flags);
  r.mean[k] = counted ? m : kConcentrationFill;
  r.minimum[k] = counted ? lo : kConcentrationFill;
  r.maximum[k] = counted ? hi : kConcentrationFill;
  r.status[k] = counted ? flags : kStatusFill;
  put_word(r.source, shuffled, k, static_cast<uint16_t>(counted ? int16_t{c.src} : kSourceFill));
}

// Element k of the finished source chunk: the cell's code, or kSourceFill
// where the cell does not count.
inline int source_word(const uint8_t* source, bool shuffled, int k) {
  const int low = shuffled ? source[k] : source[2 * k];
  const int high = shuffled ? source[kCells + k] : source[2 * k + 1];
  return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
}

// The codes present, from the finished source chunk.
void mark_codes_plain(const uint8_t* source, bool shuffled, std::array<bool, 256>& codes) {
  codes.fill(false);
  for (int k = 0; k < kCells; ++k) {
    const int code = source_word(source, shuffled, k);
    if (code != kSourceFill) codes[static_cast<size_t>(code + 128)] = true;
  }
}

#if defined(__x86_64__)

// The vector cut works on the fill bytes' being all ones: a value, a status
// or a special flag ORed with a mask of all ones is the fill.
static_assert(kConcentrationFill == 0xFF && kStatusFill == 0xFF);
static_assert(kConcentrationValidMax == 100);
static_assert(kStatusMeanSpecial == 1 && kStatusMinimumSpecial == 2 && kStatusMaximumSpecial == 4);
static_assert(kCells % 16 == 0, "the codes scan has no tail");
static_assert(kSourceFill == INT16_MIN, "the source fill is the word 0x8000");

// The rows of 16 cells of one variable come ordered, from a register that
// holds them as four pairs in each half: cells 0 1 4 5 8 9 12 13 of two
// variables in the first half, 2 3 6 7 10 11 14 15 in the second (the bytes
// of a variable's eight cells next to each other). The result holds the
// first variable's 16 cells in its first half, the second's in its second.
__attribute__((target("avx2"))) inline __m256i in_cell_order(__m256i pairs) {
  const __m256i in_order = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9,
                                            2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
  return _mm256_shuffle_epi8(_mm256_permute4x64_epi64(pairs, 0xD8), in_order);
}

// 16 cells a step. A cell is the 8 bytes [mea lo, mea hi, num lo, num hi,
// min, max, src, round_up]; four of them fill a register. The four
// registers are transposed into the eight byte rows, two to a register in
// in_cell_order's input order. The 16-bit fields (mea, round_up widened,
// num) are put back together from their rows as words, eight cells a half,
// and compared; the flags, packed back to bytes, combine with the rows.
//
// The tests of a cell, for all field values and every min_obs:
// - counted: counted_cell (num >= min_obs) in 16-bit words; cut_cell takes
//   the rule itself, and the tests hold this cut to cut_cell's for every
//   min_obs. min_obs is clamped to int16: one below -32768 counts every
//   cell, as -32768 does; one above 32767 counts none, which no int16
//   threshold gives, so `none` ORs that in.
// - mean special: mea + round_up > 100 in int. The saturating 16-bit sum
//   is above 100 exactly when the int sum is (it only saturates beyond
//   -32768 and 32767). The byte stored otherwise is the low byte of the
//   int sum, the 8-bit wrapping sum of mea's low byte and round_up.
// - minimum, maximum special: the int8 above 100.
template <bool shuffled>
__attribute__((target("avx2"))) int cut_avx2(const cell_stat* cells, int n, int min_obs,
                                             const chunk_rows& r) {
  const int end = n / 16 * 16;
  const char z = static_cast<char>(0x80);  // a shuffle index that gives 0
  // Per 128-bit half (two cells): the byte of field f of both cells as word f.
  const __m256i to_fields = _mm256_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 0, 8, 1, 9,
                                             2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
  // Two byte rows [low | high] of eight cells in each half to the eight
  // words; with zero for the low byte, the high row alone in the words'
  // high bytes.
  const __m256i to_words = to_fields;
  const __m256i high_to_words = _mm256_setr_epi8(z, 8, z, 9, z, 10, z, 11, z, 12, z, 13, z, 14, z, 15, z, 8,
                                                 z, 9, z, 10, z, 11, z, 12, z, 13, z, 14, z, 15);
  // The word pairs of the cell order of in_cell_order's input, in order.
  const __m256i pairs_in_order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  const int16_t least = static_cast<int16_t>(min_obs < INT16_MIN   ? INT16_MIN
                                             : min_obs > INT16_MAX ? INT16_MAX
                                                                   : min_obs);
  const __m256i threshold = _mm256_set1_epi16(least);
  const __m256i none = _mm256_set1_epi16(static_cast<int16_t>(min_obs > INT16_MAX ? -1 : 0));
  const __m256i valid_max_words = _mm256_set1_epi16(kConcentrationValidMax);
  const __m256i valid_max_bytes = _mm256_set1_epi8(static_cast<char>(kConcentrationValidMax));
  // The status bits of the minimum and maximum, of the mean; the mask that
  // keeps the uncounted flags beside the mean's.
  const __m256i min_max_bits =
      _mm256_setr_m128i(_mm_set1_epi8(kStatusMinimumSpecial), _mm_set1_epi8(kStatusMaximumSpecial));
  const __m256i mean_bit_uncounted = _mm256_setr_m128i(_mm_set1_epi8(kStatusMeanSpecial), _mm_set1_epi8(-1));
  // The source fill's high byte; its low byte is 0.
  const __m128i source_fill_high = _mm_set1_epi8(static_cast<char>(0x80));
  const auto* in = reinterpret_cast<const __m256i*>(cells);
  for (int j = 0; j < end; j += 16, in += 4) {
    __m256i f[4];
    for (int q = 0; q < 4; ++q) f[q] = _mm256_shuffle_epi8(_mm256_loadu_si256(in + q), to_fields);
    const __m256i lo01 = _mm256_unpacklo_epi16(f[0], f[1]);
    const __m256i lo23 = _mm256_unpacklo_epi16(f[2], f[3]);
    const __m256i hi01 = _mm256_unpackhi_epi16(f[0], f[1]);
    const __m256i hi23 = _mm256_unpackhi_epi16(f[2], f[3]);
    // Two byte rows each, in_cell_order's order.
    const __m256i mea = _mm256_unpacklo_epi32(lo01, lo23);        // mea lo | mea hi
    const __m256i num = _mm256_unpackhi_epi32(lo01, lo23);        // num lo | num hi
    const __m256i min_max = _mm256_unpacklo_epi32(hi01, hi23);    // min | max
    const __m256i src_round = _mm256_unpackhi_epi32(hi01, hi23);  // src | round_up

    // The words, and the mean's special flag and the uncounted mask as
    // bytes [mean special | uncounted].
    const __m256i mea_words = _mm256_shuffle_epi8(mea, to_words);
    const __m256i num_words = _mm256_shuffle_epi8(num, to_words);
    const __m256i round_words = _mm256_srai_epi16(_mm256_shuffle_epi8(src_round, high_to_words), 8);
    const __m256i mean_special =
        _mm256_cmpgt_epi16(_mm256_adds_epi16(mea_words, round_words), valid_max_words);
    const __m256i uncounted = _mm256_or_si256(_mm256_cmpgt_epi16(threshold, num_words), none);
    const __m256i flags = in_cell_order(_mm256_packs_epi16(mean_special, uncounted));
    const __m128i uncounted_row = _mm256_extracti128_si256(flags, 1);
    const __m256i uncounted_both = _mm256_permute4x64_epi64(flags, 0xEE);

    // The rows in order.
    const __m256i mea_rows = in_cell_order(mea);
    const __m256i min_max_rows = in_cell_order(min_max);
    const __m256i src_round_rows = in_cell_order(src_round);
    const __m128i mean_byte =
        _mm_add_epi8(_mm256_castsi256_si128(mea_rows), _mm256_extracti128_si256(src_round_rows, 1));
    const __m256i min_max_special = _mm256_cmpgt_epi8(min_max_rows, valid_max_bytes);

    const __m128i mean_out =
        _mm_or_si128(_mm_or_si128(mean_byte, _mm256_castsi256_si128(flags)), uncounted_row);
    const __m256i min_max_out =
        _mm256_or_si256(_mm256_or_si256(min_max_rows, min_max_special), uncounted_both);
    const __m256i bits = _mm256_or_si256(_mm256_and_si256(min_max_special, min_max_bits),
                                         _mm256_and_si256(flags, mean_bit_uncounted));
    const __m128i status_out = _mm_or_si128(_mm256_castsi256_si128(bits), _mm256_extracti128_si256(bits, 1));
    // The source code widened to 16 bits: the code as the low byte, its
    // sign as the high one; the fill's 0x8000 where the cell does not count.
    const __m128i src_row = _mm256_castsi256_si128(src_round_rows);
    const __m128i source_low = _mm_andnot_si128(uncounted_row, src_row);
    const __m128i source_high =
        _mm_blendv_epi8(_mm_cmpgt_epi8(_mm_setzero_si128(), src_row), source_fill_high, uncounted_row);

    _mm_storeu_si128(reinterpret_cast<__m128i*>(r.mean + j), mean_out);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r.minimum + j), _mm256_castsi256_si128(min_max_out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r.maximum + j), _mm256_extracti128_si256(min_max_out, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r.status + j), status_out);
    if constexpr (shuffled) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(r.source + j), source_low);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(r.source + kCells + j), source_high);
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(r.source + 2 * j),
                       _mm_unpacklo_epi8(source_low, source_high));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(r.source + 2 * j + 16),
                       _mm_unpackhi_epi8(source_low, source_high));
    }
    if constexpr (shuffled) {
      const __m256i num_rows = in_cell_order(num);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(r.nobs + j), _mm256_castsi256_si128(num_rows));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(r.nobs + kCells + j),
                       _mm256_extracti128_si256(num_rows, 1));
    } else {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.nobs + 2 * j),
                          _mm256_permutevar8x32_epi32(num_words, pairs_in_order));
    }
  }
  return end;
}

// The codes scan, 16 cells (one register of words) a step. A source row is
// mostly the fill (the empty cells, the sea and the land) and runs of one
// code (a service over a region), so a step whose words all are the fill or
// the last code marked costs two compares; any other marks each code it
// holds once, as the first of its words not yet marked. The fill, no code,
// is never marked.
template <bool shuffled>
__attribute__((target("avx2"))) void mark_codes_avx2(const uint8_t* source, std::array<bool, 256>& codes) {
  codes.fill(false);
  const __m256i fill = _mm256_set1_epi16(kSourceFill);
  __m256i same = fill;
  for (int k = 0; k < kCells; k += 16) {
    __m256i words;
    if constexpr (shuffled) {
      const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + k));
      const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + kCells + k));
      words = _mm256_setr_m128i(_mm_unpacklo_epi8(low, high), _mm_unpackhi_epi8(low, high));
    } else {
      words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 2 * k));
    }
    const __m256i known = _mm256_or_si256(_mm256_cmpeq_epi16(words, fill), _mm256_cmpeq_epi16(words, same));
    // Two mask bits a word.
    auto rest = ~static_cast<uint32_t>(_mm256_movemask_epi8(known));
    while (rest != 0) {
      const int code = source_word(source, shuffled, k + __builtin_ctz(rest) / 2);
      codes[static_cast<size_t>(code + 128)] = true;
      same = _mm256_set1_epi16(static_cast<int16_t>(code));
      rest &= ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(words, same)));
    }
  }
}

bool has_avx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

#endif  // __x86_64__

}  // namespace

void cut_month_plain(const cell_stat* slice, int min_obs, bool shuffled, month_chunks& out) {
  size_chunks(out);
  const chunk_rows r = rows_of(out);
  for (int k = 0; k < kCells; ++k) cut_cell(slice[k], min_obs, shuffled, r, k);
  mark_codes_plain(r.source, shuffled, out.codes);
}

void cut_month_cells(const cell_stat* cells, int n, int min_obs, bool shuffled, month_chunks& out) {
  const chunk_rows r = rows_of(out);
  int done = 0;
#if defined(__x86_64__)
  if (has_avx2())
    done = shuffled ? cut_avx2<true>(cells, n, min_obs, r) : cut_avx2<false>(cells, n, min_obs, r);
#endif
  for (int k = done; k < n; ++k) cut_cell(cells[k], min_obs, shuffled, r, k);
}

void cut_month(const cell_stat* slice, int min_obs, bool shuffled, month_chunks& out) {
#if defined(__x86_64__)
  if (has_avx2()) {
    size_chunks(out);
    cut_month_cells(slice, kCells, min_obs, shuffled, out);
    const uint8_t* source = out.raw[static_cast<size_t>(cell_variable::source)].data();
    if (shuffled) {
      mark_codes_avx2<true>(source, out.codes);
    } else {
      mark_codes_avx2<false>(source, out.codes);
    }
    return;
  }
#endif
  cut_month_plain(slice, min_obs, shuffled, out);
}

}  // namespace icecomp
