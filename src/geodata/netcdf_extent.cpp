#include "geodata/netcdf_extent.h"

#include <limits>
#include <vector>

namespace icecomp::geodata {

namespace {

constexpr uint64_t kSaturated = std::numeric_limits<uint64_t>::max();

uint64_t add(uint64_t a, uint64_t b) { return a > kSaturated - b ? kSaturated : a + b; }
uint64_t multiply(uint64_t a, uint64_t b) { return b != 0 && a > kSaturated / b ? kSaturated : a * b; }

// The header's fields, big-endian; a read past the end makes the reader
// fail, and every later read too.
class header_reader {
 public:
  header_reader(std::span<const uint8_t> bytes, bool wide) : bytes_(bytes), wide_(wide) {}

  bool ok() const { return ok_; }
  uint64_t int32() { return read(4); }
  // Counts, lengths, dimension numbers and sizes: 64 bits in CDF-5.
  uint64_t non_negative() { return read(wide_ ? 8 : 4); }
  uint64_t offset(int version) { return read(version == 1 ? 4 : 8); }
  void skip(uint64_t n) {
    const uint64_t padded = add(n, (4 - n % 4) % 4);
    if (!ok_ || padded > bytes_.size() - at_) {
      ok_ = false;
      return;
    }
    at_ += size_t(padded);
  }
  void skip_name() { skip(non_negative()); }

 private:
  uint64_t read(size_t n) {
    if (!ok_ || n > bytes_.size() - at_) {
      ok_ = false;
      return 0;
    }
    uint64_t v = 0;
    for (size_t k = 0; k < n; ++k) v = (v << 8) | bytes_[at_ + k];
    at_ += n;
    return v;
  }

  std::span<const uint8_t> bytes_;
  bool wide_;
  size_t at_ = 4;  // after the magic
  bool ok_ = true;
};

constexpr uint64_t kDimensionTag = 0x0A, kVariableTag = 0x0B, kAttributeTag = 0x0C;

// The bytes of one value of a NetCDF type; 0 for an unknown type.
uint64_t type_size(uint64_t type) {
  switch (type) {
    case 1:
    case 2:
    case 7:
      return 1;  // byte, char, ubyte
    case 3:
    case 8:
      return 2;  // short, ushort
    case 4:
    case 5:
    case 9:
      return 4;  // int, float, uint
    case 6:
    case 10:
    case 11:
      return 8;  // double, int64, uint64
    default:
      return 0;
  }
}

// Reads a list's tag and its count: 0 for an absent list (two zeros), the
// count for a list of `tag`; fails the reader for any other tag.
uint64_t list_count(header_reader& in, uint64_t tag) {
  const uint64_t found = in.int32();
  const uint64_t count = in.non_negative();
  if (found == 0 && count == 0) return 0;
  if (found != tag) in.skip(std::numeric_limits<uint64_t>::max());  // not a header after all
  return count;
}

void skip_attributes(header_reader& in) {
  const uint64_t count = list_count(in, kAttributeTag);
  for (uint64_t k = 0; k < count && in.ok(); ++k) {
    in.skip_name();
    const uint64_t size = type_size(in.int32());
    const uint64_t values = in.non_negative();
    if (size == 0) in.skip(std::numeric_limits<uint64_t>::max());
    in.skip(multiply(values, size));
  }
}

}  // namespace

std::optional<uint64_t> classic_netcdf_extent(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4 || bytes[0] != 'C' || bytes[1] != 'D' || bytes[2] != 'F') return std::nullopt;
  const int version = bytes[3];
  if (version != 1 && version != 2 && version != 5) return std::nullopt;
  header_reader in(bytes, version == 5);

  const uint64_t records = in.non_negative();
  const uint64_t streaming = version == 5 ? kSaturated : 0xFFFFFFFFu;
  if (records == streaming) return std::nullopt;

  std::vector<uint64_t> lengths;
  const uint64_t dimensions = list_count(in, kDimensionTag);
  for (uint64_t k = 0; k < dimensions && in.ok(); ++k) {
    in.skip_name();
    lengths.push_back(in.non_negative());  // 0: the record dimension
  }
  skip_attributes(in);

  struct variable {
    uint64_t begin, bytes;  // of the whole variable, or of one record of it
    bool record;
  };
  std::vector<variable> variables;
  const uint64_t count = list_count(in, kVariableTag);
  for (uint64_t k = 0; k < count && in.ok(); ++k) {
    in.skip_name();
    const uint64_t rank = in.non_negative();
    uint64_t values = 1;
    bool record = false;
    for (uint64_t d = 0; d < rank && in.ok(); ++d) {
      const uint64_t id = in.non_negative();
      if (id >= lengths.size()) return std::nullopt;
      if (d == 0 && lengths[size_t(id)] == 0)
        record = true;
      else
        values = multiply(values, lengths[size_t(id)]);
    }
    skip_attributes(in);
    const uint64_t size = type_size(in.int32());
    in.non_negative();  // vsize: the writer's rounded size, recomputed below
    const uint64_t begin = in.offset(version);
    if (size == 0) return std::nullopt;
    variables.push_back({begin, multiply(values, size), record});
  }
  if (!in.ok()) return std::nullopt;

  // One record holds every record variable in turn, each padded to four
  // bytes, but a lone record variable is not padded.
  uint64_t record_bytes = 0, record_variables = 0;
  for (const variable& v : variables) {
    if (!v.record) continue;
    ++record_variables;
    record_bytes = add(record_bytes, add(v.bytes, (4 - v.bytes % 4) % 4));
  }
  if (record_variables == 1)
    for (const variable& v : variables)
      if (v.record) record_bytes = v.bytes;

  uint64_t extent = 0;
  for (const variable& v : variables) {
    uint64_t end = 0;
    if (!v.record && v.bytes > 0) end = add(v.begin, v.bytes);
    if (v.record && records > 0 && v.bytes > 0)
      end = add(add(v.begin, multiply(records - 1, record_bytes)), v.bytes);
    if (end > extent) extent = end;
  }
  return extent;
}

}  // namespace icecomp::geodata
