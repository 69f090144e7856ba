// The output set under a failing disk, through the file-system double: a
// reservation that finds no room and a write that fills the disk both end
// the run naming the output's final name, and leave no file behind.
#include "files/output_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/fatal_error.h"
#include "support/faulty_file_system.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::expect_fatal;
using testing::scratch_dir;

// Names in the folder, one per line, in name order.
std::string names_in(const scratch_dir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& n : names) text += n + "\n";
  return text;
}

TEST(OutputSet, NoRoomForTheReservation) {
  scratch_dir dir;
  testing::faulty_file_system fs;
  fs.fail_reserve(dir.file(".icecomp-*"));
  const std::string name = dir.file("ct_mea.dat");
  {
    output_set outputs(fs);
    fatal_error e = expect_fatal([&] { outputs.create(name, "byte-grid composite file", 1 << 20); });
    EXPECT_EQ(e.status(), 2);
    EXPECT_EQ(e.where(), "byte-grid composite file");
    EXPECT_EQ(e.message(), "Error writing file '" + name + "': No space left on device");
    outputs.abandon();
  }
  EXPECT_EQ(names_in(dir), "");
}

TEST(OutputSet, FullDiskWhileWriting) {
  scratch_dir dir;
  testing::write_file(dir.file("ct_num.dat"), "old");
  testing::faulty_file_system fs;
  fs.fail_write_after(dir.file(".icecomp-*"), 100);
  const std::string first = dir.file("ct_mea.dat");
  const std::string second = dir.file("ct_num.dat");
  {
    output_set outputs(fs);
    out_file& a = outputs.create(first, "byte-grid composite file");
    a.write(std::string(100, 'a'));
    outputs.close(a);
    out_file& b = outputs.create(second, "byte-grid composite file");
    fatal_error e = expect_fatal([&] { b.write(std::string(4096, 'b')); });
    EXPECT_EQ(e.where(), "byte-grid composite file");
    EXPECT_EQ(e.message(), "Error writing file '" + second + "': No space left on device");
    outputs.abandon();
  }
  // Neither the finished first output nor the second: the old file stays.
  EXPECT_EQ(names_in(dir), "ct_num.dat\n");
  EXPECT_EQ(testing::read_file(second), "old");
}

TEST(OutputSet, CommitRenamesEveryOutputWhole) {
  scratch_dir dir;
  testing::faulty_file_system fs;
  fs.short_writes(dir.file(".icecomp-*"), 3);
  {
    output_set outputs(fs);
    out_file& log = outputs.create(dir.file("params.txt"), "run log");
    out_file& grid = outputs.create(dir.file("ct_mea.dat"), "byte-grid composite file");
    grid.write("0123456789");
    log.append_buffered("header\r\n");
    outputs.commit();
  }
  EXPECT_EQ(names_in(dir), "ct_mea.dat\nparams.txt\n");
  EXPECT_EQ(testing::read_file(dir.file("ct_mea.dat")), "0123456789");
  EXPECT_EQ(testing::read_file(dir.file("params.txt")), "header\r\n");
}

}  // namespace
}  // namespace icecomp
