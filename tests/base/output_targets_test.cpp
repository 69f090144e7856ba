// What a final name stands for: devices and FIFOs are written straight to
// and stay what they are, block devices and sockets are refused, a
// dangling link is written through; folders are locked one run at a time;
// the next run clears what ended runs left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/fatal_error.h"
#include "files/folder_locks.h"
#include "files/output_set.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::expect_fatal;
using testing::read_file;
using testing::scratch_dir;
using testing::write_file;

bool is_fifo(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

TEST(SpecialTargets, FifoIsWrittenStraightToAndStaysAFifo) {
  scratch_dir dir;
  const std::string fifo = dir.file("pipe.csv");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Read-write, so that neither end waits for the other.
  const int reader = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    output_set outputs;
    outputs.create(fifo, "series file").write("rows\n");
    outputs.commit();
  }
  char buffer[16] = {};
  EXPECT_EQ(read(reader, buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer), "rows\n");
  close(reader);
  EXPECT_TRUE(is_fifo(fifo));
}

TEST(SpecialTargets, DeviceThroughALinkStaysADevice) {
  scratch_dir dir;
  ASSERT_EQ(symlink("/dev/null", dir.file("null.csv").c_str()), 0);
  for (const std::string& name : {std::string("/dev/null"), dir.file("null.csv")}) {
    output_set outputs;
    outputs.create(name, "series file").write("rows\n");
    outputs.commit();
  }
  struct stat st;
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(st.st_rdev, makedev(1, 3));
  // No temporary was made beside the link.
  EXPECT_EQ(testing::folder_copy(dir).size(), 1u);
}

TEST(SpecialTargets, FileWrittenByPathMustBeARegularFile) {
  output_set outputs;
  const fatal_error e = expect_fatal([&] { outputs.create_path("/dev/null", "NetCDF file"); });
  EXPECT_EQ(e.message(),
            "File '/dev/null' is a device or a pipe, which this file cannot be written to; give a file name");
}

TEST(SpecialTargets, SocketAndBlockDeviceAreRefused) {
  scratch_dir dir;
  const std::string socket_path = dir.file("s.csv");
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  {
    output_set outputs;
    const fatal_error e = expect_fatal([&] { outputs.create(socket_path, "series file"); });
    EXPECT_EQ(e.message(),
              "File '" + socket_path + "' is a socket, which the run does not write; give a file name");
  }
  close(fd);
  const std::string block = dir.file("b.csv");
  if (mknod(block.c_str(), S_IFBLK | 0600, makedev(7, 250)) != 0) GTEST_SKIP() << "no device nodes here";
  output_set outputs;
  const fatal_error e = expect_fatal([&] { outputs.create(block, "series file"); });
  EXPECT_EQ(e.message(),
            "File '" + block + "' is a block device, which the run does not write; give a file name");
}

TEST(SpecialTargets, DanglingLinkIsWrittenThrough) {
  scratch_dir dir;
  std::filesystem::create_directory(dir.file("data"));
  ASSERT_EQ(symlink("data/target.csv", dir.file("link.csv").c_str()), 0);
  {
    output_set outputs;
    outputs.create(dir.file("link.csv"), "series file").write("rows\n");
    outputs.commit();
  }
  struct stat st;
  ASSERT_EQ(lstat(dir.file("link.csv").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(read_file(dir.file("data/target.csv")), "rows\n");
}

// The temporaries' names are easy to guess: one that is already there,
// as a link to another file, is never opened through.
TEST(Temporaries, PlantedLinkAtTheNextNameIsNotFollowed) {
  scratch_dir dir;
  write_file(dir.file("victim"), "keep");
  output_set outputs;
  outputs.create(dir.file("a.dat"), "output");
  std::string first;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    if (e.path().extension() == ".tmp") first = e.path().filename();
  }
  ASSERT_FALSE(first.empty());
  // ".icecomp-PID-N.tmp": the next output takes N + 1.
  const size_t dash = first.rfind('-');
  const int n = std::stoi(first.substr(dash + 1));
  const std::string next = first.substr(0, dash + 1) + std::to_string(n + 1) + ".tmp";
  ASSERT_EQ(symlink("victim", dir.file(next).c_str()), 0);
  const fatal_error e = expect_fatal([&] { outputs.create(dir.file("b.dat"), "output"); });
  EXPECT_EQ(e.message(), "Cannot open file '" + dir.file("b.dat") + "': File exists");
  EXPECT_EQ(read_file(dir.file("victim")), "keep");
}

TEST(FolderLocks, SecondSetIntoTheSameFolderIsRefusedNamingTheFirst) {
  scratch_dir dir;
  std::filesystem::create_directory(dir.file("sub"));
  output_set first;
  first.lock_folders({dir.file("a.dat")});
  output_set second;
  const fatal_error e = expect_fatal([&] { second.lock_folders({dir.file("sub/../b.dat")}); });
  EXPECT_EQ(e.status(), 2);
  EXPECT_EQ(e.where(), "output folder '" + dir.file("sub/../") + "'");
  EXPECT_NE(e.message().find("in use by another run (process " + std::to_string(getpid()) + ", "),
            std::string::npos)
      << e.message();
}

// A device is no output folder: two runs may both write to /dev/null.
TEST(FolderLocks, DeviceLocksNoFolder) {
  output_set first;
  first.lock_folders({"/dev/null"});
  first.create("/dev/null", "series file");
  output_set second;
  second.create("/dev/null", "series file");
}

// A set that takes no locks (a map picture) may share a folder with a
// locked run and with others of its kind; an output of a locked set, even
// through a link, locks the folder it is written in.
TEST(FolderLocks, OnlyLockedSetsExcludeEachOther) {
  scratch_dir dir;
  std::filesystem::create_directory(dir.file("elsewhere"));
  ASSERT_EQ(symlink("elsewhere/t.csv", dir.file("link.csv").c_str()), 0);
  output_set run;
  run.lock_folders({dir.file("a.dat")});
  run.create(dir.file("link.csv"), "series file");
  output_set picture;
  picture.create(dir.file("m1.png"), "map picture");
  output_set another;
  another.create(dir.file("elsewhere/m2.png"), "map picture");
  output_set second_run;
  EXPECT_EQ(expect_fatal([&] { second_run.lock_folders({dir.file("elsewhere/b.dat")}); }).where(),
            "output folder '" + dir.file("elsewhere/") + "'");
}

TEST(FolderLocks, FreedWhenTheSetEnds) {
  scratch_dir dir;
  {
    output_set first;
    first.lock_folders({dir.file("a.dat")});
  }
  output_set second;
  second.lock_folders({dir.file("a.dat")});
}

// The id of a process that has ended.
int ended_pid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

TEST(Leftovers, TemporariesOfEndedRunsAreRemovedAndCounted) {
  scratch_dir dir;
  const std::string dead = std::to_string(ended_pid());
  write_file(dir.file(".icecomp-" + dead + "-0.tmp"), std::string(100000, 'x'));
  write_file(dir.file(".icecomp-" + dead + "-1.tmp"), "y");
  // A live process's temporary, an old output still under its name (two
  // links) and one that is its only copy.
  write_file(dir.file(".icecomp-1-0.tmp"), "live");
  write_file(dir.file("a.dat"), "old a");
  ASSERT_EQ(link(dir.file("a.dat").c_str(), dir.file(".icecomp-" + dead + "-2.old").c_str()), 0);
  write_file(dir.file(".icecomp-" + dead + "-3.old"), "only copy");
  write_file(dir.file(".icecomp-x-0.tmp"), "not ours");
  output_set outputs;
  const leftover_report found = outputs.lock_folders({dir.file("out.dat")});
  EXPECT_EQ(found.removed, 3);
  EXPECT_GE(found.room, 100000);
  ASSERT_EQ(found.kept.size(), 1u);
  EXPECT_EQ(found.kept[0], dir.file(".icecomp-" + dead + "-3.old"));
  const auto left = testing::folder_copy(dir);
  EXPECT_EQ(left.size(), 4u);
  EXPECT_TRUE(left.contains(".icecomp-1-0.tmp"));
  EXPECT_TRUE(left.contains(".icecomp-x-0.tmp"));
  EXPECT_EQ(read_file(dir.file("a.dat")), "old a");
}

TEST(Leftovers, OwnFileNames) {
  struct {
    const char* leaf;
    bool own;
    int pid;
    bool backup;
  } cases[] = {
      {".icecomp-12-0.tmp", true, 12, false}, {".icecomp-7-33.old", true, 7, true},
      {".icecomp-12-.tmp", false, 0, false},  {".icecomp--1.tmp", false, 0, false},
      {".icecomp-12-0.txt", false, 0, false}, {"icecomp-12-0.tmp", false, 0, false},
      {".icecomp-1a-0.tmp", false, 0, false}, {".icecomp-12-0x.tmp", false, 0, false},
  };
  for (const auto& c : cases) {
    int pid = 0;
    bool backup = false;
    EXPECT_EQ(parse_own_file_name(c.leaf, pid, backup), c.own) << c.leaf;
    if (!c.own) continue;
    EXPECT_EQ(pid, c.pid) << c.leaf;
    EXPECT_EQ(backup, c.backup) << c.leaf;
  }
}

}  // namespace
}  // namespace icecomp
