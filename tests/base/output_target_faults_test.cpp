// What a final name stands for, found through the file system: each call
// the resolution makes can fail, and a failure that leaves unknown whether
// a file would be replaced ends the run naming the output; the checks that
// refuse a file that may not be replaced see what the file system reports.
#include <gtest/gtest.h>
#include <linux/fs.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "base/fatal_error.h"
#include "files/output_target.h"
#include "support/faulty_file_system.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using call = testing::faulty_file_system::call;
using testing::expect_fatal;
using testing::faulty_file_system;
using testing::scratch_dir;
using testing::write_file;

TEST(OutputTargetFaults, FailingCallsEndTheRunNamingTheOutput) {
  scratch_dir dir;
  const std::string file = dir.file("run.csv");
  const std::string link = dir.file("link.csv");
  write_file(file, "old\n");
  std::filesystem::create_symlink("run.csv", link);
  struct {
    const char* name;
    std::string output;
    std::function<void(faulty_file_system&)> fault;
    std::string message;
  } const cases[] = {
      // Taken for a new file, the old one would be replaced unseen.
      {"lstat", file, [&](auto& fs) { fs.fail_call(call::lstat, file, EIO); },
       "Cannot open file '" + file + "': Input/output error"},
      {"stat", file, [&](auto& fs) { fs.fail_call(call::stat, file, EIO); },
       "Cannot open file '" + file + "': Input/output error"},
      // Named by the output, not by the link on the way.
      {"readlink", link, [&](auto& fs) { fs.fail_call(call::readlink, link, EIO); },
       "Cannot open file '" + link + "': Input/output error"},
      {"access", file, [&](auto& fs) { fs.fail_call(call::access, file, EROFS); },
       "Permission denied trying to open file '" + file + "'"},
      {"immutable", file, [&](auto& fs) { fs.report_attribute_flags(file, FS_IMMUTABLE_FL); },
       "Permission denied trying to open file '" + file + "'"},
      {"append-only", link, [&](auto& fs) { fs.report_attribute_flags(file, FS_APPEND_FL); },
       "Permission denied trying to open file '" + link + "'"},
  };
  for (const auto& c : cases) {
    faulty_file_system fs;
    c.fault(fs);
    const fatal_error e = expect_fatal([&] { resolve_output(c.output, "series file", fs); });
    EXPECT_EQ(e.status(), kExitError) << c.name;
    EXPECT_EQ(e.where(), "series file") << c.name;
    EXPECT_EQ(e.message(), c.message) << c.name;
  }
}

// Failures that say nothing against writing leave the target as it is.
TEST(OutputTargetFaults, FailuresThatAllowTheWriteAreNoError) {
  scratch_dir dir;
  const std::string file = dir.file("run.csv");
  write_file(file, "old\n");
  struct {
    const char* name;
    std::function<void(faulty_file_system&)> fault;
    bool exists;
  } const cases[] = {
      {"no file there", [&](auto& fs) { fs.fail_call(call::lstat, file, ENOENT); }, false},
      {"access unknown", [&](auto& fs) { fs.fail_call(call::access, file, EIO); }, true},
      {"no open for the flags", [&](auto& fs) { fs.fail_call(call::open, file, EACCES); }, true},
      {"no flags", [&](auto& fs) { fs.fail_call(call::attribute_flags, file, ENOTTY); }, true},
      {"other flags", [&](auto& fs) { fs.report_attribute_flags(file, FS_NOATIME_FL); }, true},
  };
  for (const auto& c : cases) {
    faulty_file_system fs;
    c.fault(fs);
    const output_target t = resolve_output(file, "series file", fs);
    EXPECT_EQ(t.exists, c.exists) << c.name;
    EXPECT_EQ(t.final_path, file) << c.name;
    EXPECT_FALSE(t.stream) << c.name;
  }
}

TEST(OutputTargetFaults, OutputFolderByItsStatus) {
  scratch_dir dir;
  const std::string name = dir.file("sub/run.nc");
  std::filesystem::create_directory(dir.file("sub"));
  const std::string folder = dir.file("sub/");
  {
    faulty_file_system fs;
    fs.fail_call(call::stat, folder, ENOENT);
    const fatal_error e = expect_fatal([&] { require_output_folder(name, "NetCDF file", fs); });
    EXPECT_EQ(e.where(), "NetCDF file");
    EXPECT_EQ(e.message(), "Folder '" + folder + "' of file '" + name +
                               "' does not exist; create it or give a name in an existing folder");
  }
  {
    // Another failure is left to the open, which names it.
    faulty_file_system fs;
    fs.fail_call(call::stat, folder, EIO);
    require_output_folder(name, "NetCDF file", fs);
  }
}

}  // namespace
}  // namespace icecomp
