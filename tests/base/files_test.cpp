#include "base/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/console.h"
#include "base/fatal_error.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::expect_fatal;
using testing::scratch_dir;

TEST(Files, OpenErrorsNameTheFile) {
  scratch_dir dir;
  in_file in;
  fatal_error e = expect_fatal([&] { in.open(dir.file("missing.grd"), "regional grid file"); });
  EXPECT_EQ(e.status(), 2);
  EXPECT_EQ(e.where(), "regional grid file");
  EXPECT_EQ(e.message(), "File '" + dir.file("missing.grd") + "' does not exist");

  out_file out;
  e = expect_fatal([&] { out.open(dir.file("no/such/folder_mea.dat"), "byte-grid composite file"); });
  EXPECT_EQ(e.message(), "File '" + dir.file("no/such/folder_mea.dat") + "' does not exist");

  e = expect_fatal([&] { in.open(dir.path().string(), "control list"); });
  EXPECT_EQ(e.message(), "Cannot open file '" + dir.path().string() + "': Is a directory");

  EXPECT_EQ(open_error_message(EACCES, "params.txt"), "Permission denied trying to open file 'params.txt'");
}

TEST(Files, ReplacesLongerFileAndReadsBack) {
  scratch_dir dir;
  std::string name = dir.file("out.dat");
  testing::write_file(name, std::string(1000, 'x'));
  out_file out;
  out.open(name, "test");
  out.write("abc");
  out.append_buffered("de");
  out.append_buffered("f\r\n");
  out.close();
  EXPECT_EQ(testing::read_file(name), "abcdef\r\n");

  in_file in;
  in.open(name, "test");
  char buf[16];
  EXPECT_EQ(in.read(buf, 4), 4u);
  EXPECT_EQ(in.read(buf, 16), 4u);
  EXPECT_EQ(in.read(buf, 16), 0u);
}

TEST(Files, FullDiskFailsTheWriteOrTheClose) {
  scratch_dir dir;
  std::string name = dir.file("full.dat");
  ASSERT_EQ(symlink("/dev/full", name.c_str()), 0);
  out_file out;
  out.open(name, "byte-grid composite file");
  fatal_error e = expect_fatal([&] { out.write(std::string(4096, 'a')); });
  EXPECT_EQ(e.status(), 2);
  EXPECT_EQ(e.where(), "byte-grid composite file");
  EXPECT_EQ(e.message(), "Error writing file '" + name + "': No space left on device");

  // Buffered text reaches the disk only at the close, which must fail too.
  out_file log;
  log.open(name, "run log");
  log.append_buffered("line\r\n");
  e = expect_fatal([&] { log.close(); });
  EXPECT_EQ(e.where(), "run log");
}

TEST(Console, CapturesEveryByteInOrder) {
  console con(-1);
  con.put("a\b");
  con.flush();
  con.put("\r\n");
  EXPECT_EQ(con.captured(), "a\b\r\n");
}

}  // namespace
}  // namespace icecomp
