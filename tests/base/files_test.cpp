/*
 * Checks that file errors surface as a fatal_error naming the role given at open and the file's
 * path, and that bytes survive replacement, buffering and short writes. Scratch folders hold real
 * files; where the system must fail on demand, a faulty_file_system is told the fault for one path
 * and passed to open. The helper expect_fatal runs the failing call and hands back the error for
 * inspection. The last test covers the console's capture instead.
 */
#include "files/files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/console.h"
#include "base/fatal_error.h"
#include "support/faulty_file_system.h"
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

  // Linux lets a folder be opened read-only and fails only at the read, so open itself has to
  // notice it. The reader whose open failed above is used again here.
  e = expect_fatal([&] { in.open(dir.path().string(), "control list"); });
  EXPECT_EQ(e.message(), "Cannot open file '" + dir.path().string() + "': Is a directory");

  // Root is not held back by permission bits, so this message is checked from the errno value
  // alone, without a file.
  EXPECT_EQ(open_error_message(EACCES, "params.txt"), "Permission denied trying to open file 'params.txt'");
}

TEST(Files, ReplacesLongerFileAndReadsBack) {
  scratch_dir dir;
  std::string name = dir.file("out.dat");
  // The old file is longer than the 8 bytes written below; without truncation its x's would follow
  // them.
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
  // Only 4 of the 8 bytes are left, so a larger request returns 4; the next returns 0, which marks
  // the end and is no error.
  EXPECT_EQ(in.read(buf, 16), 4u);
  EXPECT_EQ(in.read(buf, 16), 0u);
}

// The failures of the system's calls, through the file-system double: each
// ends the run naming the file and the writer or reader.
TEST(Files, ReadErrorInTheMiddleOfAFile) {
  scratch_dir dir;
  const std::string name = dir.file("r.grd");
  testing::write_file(name, std::string(10000, 'a'));
  testing::faulty_file_system fs;
  fs.fail_read_after(name, 4000);
  in_file in;
  in.open(name, "regional grid file", fs);
  char buf[3000];
  EXPECT_EQ(in.read(buf, sizeof buf), 3000u);  // all before the fault arrives
  // This read would span bytes 3000 to 6000 and meets the fault at 4000. It must fail, not pass
  // off the 1000 good bytes as a short read.
  fatal_error e = expect_fatal([&] { in.read(buf, sizeof buf); });
  EXPECT_EQ(e.status(), 2);
  EXPECT_EQ(e.where(), "regional grid file");
  EXPECT_EQ(e.message(), "Error reading file '" + name + "': Input/output error");
}

TEST(Files, ShortWritesAreCompleted) {
  scratch_dir dir;
  const std::string name = dir.file("short.dat");
  testing::faulty_file_system fs;
  fs.short_writes(name, 7);
  std::string bytes;
  // Steps of 37 run through all 256 byte values before repeating, zero, CR and LF among them, so a
  // lost or doubled 7-byte piece shows in the comparison.
  for (int k = 0; k < 1000; ++k) bytes += static_cast<char>(k * 37);
  out_file out;
  out.open(name, "byte-grid composite file", fs);
  out.write(bytes);
  out.append_buffered("line\r\n");
  out.close();
  EXPECT_EQ(testing::read_file(name), bytes + "line\r\n");
  // At 7 bytes a call, 1000 bytes take 142 full writes and one of 6, so at least 143 calls.
  EXPECT_GE(fs.write_calls(name), 1000 / 7 + 1);
}

TEST(Files, FullDiskFailsTheWriteOrTheClose) {
  scratch_dir dir;
  const std::string name = dir.file("full.dat");
  testing::faulty_file_system fs;
  // Room for 1000 bytes: the first write is cut short there, the rest of it
  // finds the disk full.
  fs.fail_write_after(name, 1000);
  out_file out;
  out.open(name, "byte-grid composite file", fs);
  fatal_error e = expect_fatal([&] { out.write(std::string(4096, 'a')); });
  EXPECT_EQ(e.status(), 2);
  EXPECT_EQ(e.where(), "byte-grid composite file");
  EXPECT_EQ(e.message(), "Error writing file '" + name + "': No space left on device");
  // A failed write also closes the file, yet the 1000 bytes that fitted stay on disk: out_file
  // does not remove a partial file.
  EXPECT_FALSE(out.is_open());
  EXPECT_EQ(testing::read_file(name), std::string(1000, 'a'));

  // Buffered text reaches the disk only at the close, which must fail too.
  const std::string log_name = dir.file("params.txt");
  fs.fail_write_after(log_name, 0);
  out_file log;
  log.open(log_name, "run log", fs);
  log.append_buffered("line\r\n");
  e = expect_fatal([&] { log.close(); });
  EXPECT_EQ(e.where(), "run log");
  EXPECT_EQ(e.message(), "Error writing file '" + log_name + "': No space left on device");
}

TEST(Files, FailedCloseNamesTheFile) {
  scratch_dir dir;
  const std::string name = dir.file("c.tsv");
  testing::faulty_file_system fs;
  fs.fail_close(name, EIO);
  out_file out;
  out.open(name, "CPT text composite file", fs);
  out.write("abc");
  // The data went out without error, so the message says "closing", not "writing". The file counts
  // as closed even so.
  fatal_error e = expect_fatal([&] { out.close(); });
  EXPECT_EQ(e.where(), "CPT text composite file");
  EXPECT_EQ(e.message(), "Error closing file '" + name + "': Input/output error");
  EXPECT_FALSE(out.is_open());
}

// The real system: a write to a device that is always full.
TEST(Files, RealFullDevice) {
  out_file out;
  out.open("/dev/full", "byte-grid composite file");
  fatal_error e = expect_fatal([&] { out.write(std::string(4096, 'a')); });
  EXPECT_EQ(e.message(), "Error writing file '/dev/full': No space left on device");
}

TEST(Console, CapturesEveryByteInOrder) {
  // With -1 there is no valid descriptor to print to; the capture keeps control characters as they
  // are and is not emptied by flush.
  console con(-1);
  con.put("a\b");
  con.flush();
  con.put("\r\n");
  EXPECT_EQ(con.captured(), "a\b\r\n");
}

}  // namespace
}  // namespace icecomp
