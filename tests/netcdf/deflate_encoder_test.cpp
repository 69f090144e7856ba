// The chunks' deflate: every level gives a zlib stream that zlib reads back
// to the input, and the stream depends on the input alone.
#include "netcdf/deflate_encoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace icecomp {
namespace {

// The bytes zlib's inflate makes of `stream`, which must hold the whole
// input of `size` bytes and nothing after it.
std::vector<uint8_t> inflated(const std::vector<uint8_t>& stream, size_t size) {
  std::vector<uint8_t> out(size + 1);
  uLongf got = static_cast<uLongf>(out.size());
  const int status = uncompress(out.data(), &got, stream.data(), static_cast<uLong>(stream.size()));
  EXPECT_EQ(status, Z_OK);
  out.resize(got);
  return out;
}

// Inputs like a month chunk's: one value almost everywhere, patches and
// edges, noise, and the sizes around none and a few bytes.
std::vector<std::vector<uint8_t>> sample_inputs() {
  std::mt19937 random(21);
  std::vector<std::vector<uint8_t>> inputs;
  inputs.push_back({});
  inputs.push_back({7});
  inputs.push_back(std::vector<uint8_t>(259200, 255));
  std::vector<uint8_t> patches(259200, 255);
  for (size_t k = 0; k < patches.size(); ++k) {
    if ((k / 1440) % 7 < 3 && k % 1440 > 300 && k % 1440 < 900)
      patches[k] = static_cast<uint8_t>(80 + k % 21);
  }
  inputs.push_back(patches);
  std::vector<uint8_t> noise(2 * 259200);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random() % 101);
  inputs.push_back(noise);
  std::vector<uint8_t> odd(1001);
  for (size_t k = 0; k < odd.size(); ++k) odd[k] = static_cast<uint8_t>((k * k) % 251);
  inputs.push_back(odd);
  return inputs;
}

TEST(DeflateEncoder, EveryLevelGivesAStreamZlibReadsBack) {
  for (int level = 1; level <= 9; ++level) {
    for (const std::vector<uint8_t>& input : sample_inputs()) {
      std::vector<uint8_t> stream(5, 0xEE);  // what was there before goes
      deflate_stream(input.data(), input.size(), level, stream);
      EXPECT_EQ(inflated(stream, input.size()), input)
          << "level " << level << ", " << input.size() << " bytes";
      // A zlib header: deflate with a 32 KiB window, its check bits right.
      ASSERT_GE(stream.size(), 2u);
      EXPECT_EQ(stream[0] & 0x0F, 8);
      EXPECT_EQ((stream[0] * 256 + stream[1]) % 31, 0);
    }
  }
}

// The same input gives the same stream whatever lies after it in memory,
// so that two runs on the same data write the same file.
TEST(DeflateEncoder, StreamDoesNotDependOnBytesAfterTheInput) {
  for (int level : {1, 6}) {
    for (const std::vector<uint8_t>& input : sample_inputs()) {
      std::vector<std::vector<uint8_t>> streams;
      for (uint8_t garbage : {uint8_t{0}, uint8_t{0xFF}, uint8_t{0x5A}}) {
        std::vector<uint8_t> buffer(input.size() + 4096, garbage);
        if (!input.empty()) std::memcpy(buffer.data(), input.data(), input.size());
        // The input again right after itself: the garbage most likely to
        // be taken for a match.
        for (size_t k = 0; k < 4096 && !input.empty() && garbage == 0x5A; ++k)
          buffer[input.size() + k] = input[k % input.size()];
        std::vector<uint8_t> stream;
        deflate_stream(buffer.data(), input.size(), level, stream);
        streams.push_back(stream);
      }
      EXPECT_EQ(streams[0], streams[1]) << "level " << level << ", " << input.size() << " bytes";
      EXPECT_EQ(streams[0], streams[2]) << "level " << level << ", " << input.size() << " bytes";
    }
  }
}

// Nor on what the same thread deflated before: the chunks of a run go to
// the pool's threads in whatever order they come free.
TEST(DeflateEncoder, StreamDoesNotDependOnEarlierChunks) {
  const std::vector<std::vector<uint8_t>> inputs = sample_inputs();
  for (int level : {1, 6}) {
    std::vector<std::vector<uint8_t>> alone;
    for (const std::vector<uint8_t>& input : inputs) {
      // A fresh thread starts with a fresh encoder.
      std::vector<uint8_t> stream;
      std::thread([&] { deflate_stream(input.data(), input.size(), level, stream); }).join();
      alone.push_back(stream);
    }
    std::thread([&] {
      for (int round = 0; round < 2; ++round) {
        for (size_t k = inputs.size(); k-- > 0;) {
          std::vector<uint8_t> stream;
          deflate_stream(inputs[k].data(), inputs[k].size(), level, stream);
          EXPECT_EQ(stream, alone[k]) << "level " << level << ", input " << k << ", round " << round;
        }
      }
    }).join();
  }
}

// Level 1 goes through a faster library where the build has one; its
// streams of a chunk of uniform cells stay small.
TEST(DeflateEncoder, LevelOneIsCompact) {
  const std::vector<uint8_t> uniform(259200, 255);
  std::vector<uint8_t> stream;
  deflate_stream(uniform.data(), uniform.size(), 1, stream);
  EXPECT_LT(stream.size(), 2000u) << level1_encoder();
}

}  // namespace
}  // namespace icecomp
