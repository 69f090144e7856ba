// The classic NetCDF header reading that tells a chart cut short: any bytes,
// with the magic of each version put in front of most inputs (the first
// byte chooses) so that the fuzzer spends its time inside the header. It
// must never read past the input, loop or overflow (the sanitizers).
#include <cstdint>
#include <vector>

#include "geodata/netcdf_extent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return -1;
  std::vector<uint8_t> bytes;
  const uint8_t mode = data[0] % 4;
  if (mode != 0) bytes = {'C', 'D', 'F', static_cast<uint8_t>(mode == 3 ? 5 : mode)};
  bytes.insert(bytes.end(), data + 1, data + size);
  (void)icecomp::geodata::classic_netcdf_extent(bytes);
  return 0;
}
