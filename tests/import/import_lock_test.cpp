// Imports side by side: the importer locks the folders of the regional file
// and the control list before it reads them, as icecomp locks its output
// folders, so that a second import is refused rather than losing the
// first's entry or charts; what a killed import left is cleared by the next.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "import_fixtures.h"

namespace icecomp::testing {
namespace {

const char* kList = "; regional files\naari.grd 0 0 1440 180 40 1950 2000\n";

struct import_folder {
  scratch_dir dir;
  std::string wgs84 = wgs84_wkt();
  std::vector<std::string> many;  // charts enough to keep an import busy a while
  import_folder() {
    for (int k = 0; k < 40; ++k) {
      const int month = 3 + k / 20, day = 1 + k % 20;
      const std::string name =
          "c_20100" + std::to_string(month) + (day < 10 ? "0" : "") + std::to_string(day) + ".shp";
      write_sigrid_chart(dir.file(name), wgs84,
                         {sigrid_polygon("I", "92", box_polygon(wgs84, 10, 70, 11, 71))});
      many.push_back(name);
    }
    write_sigrid_chart(dir.file("b_20100401.shp"), wgs84,
                       {sigrid_polygon("I", "50", box_polygon(wgs84, 20, 72, 21, 73))});
    write_file(dir.file("ctl.txt"), kList);
  }
  std::string cwd() const { return dir.path().string(); }

  // The output set's temporaries in the folder.
  int temporaries() const {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      if (entry.path().filename().string().rfind(".icecomp-", 0) == 0) ++n;
    return n;
  }
  // Waits until `n` temporaries are there.
  bool await_temporaries(int n) const {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (temporaries() < n && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return temporaries() >= n;
  }
};

// An import into ctl.txt with the 40 charts, started in the background; its
// two temporaries exist once it holds the lock.
std::vector<std::string> busy_import_args(const import_folder& f) {
  std::vector<std::string> args = {"--out", "a.grd", "--code", "50", "--control", "ctl.txt"};
  args.insert(args.end(), f.many.begin(), f.many.end());
  return args;
}

std::string refusal(const std::string& folder, int pid, const std::string& command) {
  return "output folder '" + folder + "'\nIt is in use by another run (process " + std::to_string(pid) +
         ", " + command + "); wait until that run ends, or give output names in another folder\n";
}

TEST(ImportLock, ASecondImportBesideARunningOneIsRefusedAndNoEntryIsLost) {
  import_folder f;
  const std::vector<std::string> second_args = {"--out",     "b.grd",   "--code",        "51",
                                                "--control", "ctl.txt", "b_20100401.shp"};
  background_run first(ICECOMP_IMPORT_EXE, busy_import_args(f), f.cwd());
  ASSERT_TRUE(f.await_temporaries(2)) << "the first import made no temporaries";
  // Held between its reading of the list and its commit.
  kill(first.pid(), SIGSTOP);
  ASSERT_EQ(f.temporaries(), 2) << "the first import ended before it was stopped";
  const auto before = folder_copy(f.dir);
  const run_result second = run_import(second_args, f.cwd());
  kill(first.pid(), SIGCONT);
  EXPECT_EQ(second.status, 2) << second.out;
  EXPECT_EQ(second.err, refusal(".", first.pid(), "icecomp-import"));
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(changes(before, folder_copy(f.dir)), "");

  const run_result done = first.finish(std::chrono::seconds(60));
  ASSERT_EQ(done.status, 0) << done.err;
  // In turn, both entries are kept.
  const run_result again = run_import(second_args, f.cwd());
  ASSERT_EQ(again.status, 0) << again.err;
  const std::string list = read_file(f.dir.file("ctl.txt"));
  EXPECT_EQ(list.rfind(kList, 0), 0u) << list;
  EXPECT_NE(list.find("\n'a.grd' "), std::string::npos) << list;
  EXPECT_NE(list.find("\n'b.grd' "), std::string::npos) << list;
  EXPECT_EQ(f.temporaries(), 0);
}

// Holds the lock a run takes on `folder` while it lives.
struct held_folder {
  int fd;
  explicit held_folder(const std::string& folder) : fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY)) {
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << folder;
  }
  ~held_folder() { ::close(fd); }
};

TEST(ImportLock, AnAppendIsRefusedWhileEitherFolderIsHeldAndKeepsEveryChart) {
  import_folder f;
  std::filesystem::create_directory(f.dir.file("lists"));
  write_file(f.dir.file("lists/ctl.txt"), kList);
  const std::vector<std::string> append = {"--out",     "a.grd",         "--code",   "50",
                                           "--control", "lists/ctl.txt", "--append", "b_20100401.shp"};
  ASSERT_EQ(
      run_import({"--out", "a.grd", "--code", "50", "--control", "lists/ctl.txt", f.many[0]}, f.cwd()).status,
      0);
  const auto before = folder_copy(f.dir);
  const std::string list_before = read_file(f.dir.file("lists/ctl.txt"));
  std::string command;
  std::getline(std::ifstream("/proc/self/comm"), command);
  // The regional file's folder, then the control list's.
  for (const char* folder : {".", "lists/"}) {
    held_folder hold(f.dir.file(folder));
    const run_result r = run_import(append, f.cwd());
    EXPECT_EQ(r.status, 2) << folder;
    EXPECT_EQ(r.err, refusal(folder, ::getpid(), command));
    EXPECT_EQ(changes(before, folder_copy(f.dir)), "") << folder;
    EXPECT_EQ(read_file(f.dir.file("lists/ctl.txt")), list_before) << folder;
  }
  const run_result r = run_import(append, f.cwd());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string grd = read_file(f.dir.file("a.grd"));
  ASSERT_GE(grd.size(), 10u);
  const size_t record = grd.size() / 2;
  EXPECT_EQ(grd.substr(0, 10), "01.03.2010");
  EXPECT_EQ(grd.substr(record, 10), "01.04.2010");
}

TEST(ImportLock, AKilledImportsTemporariesAreRemovedByTheNext) {
  import_folder f;
  background_run killed(ICECOMP_IMPORT_EXE, busy_import_args(f), f.cwd());
  ASSERT_TRUE(f.await_temporaries(2)) << "the import made no temporaries";
  kill(killed.pid(), SIGKILL);
  EXPECT_EQ(killed.finish(std::chrono::seconds(30)).status, 128 + SIGKILL);
  ASSERT_EQ(f.temporaries(), 2) << "a killed import leaves its temporaries";
  const std::string list_before = read_file(f.dir.file("ctl.txt"));

  const run_result next =
      run_import({"--out", "b.grd", "--code", "51", "--control", "ctl.txt", "b_20100401.shp"}, f.cwd());
  ASSERT_EQ(next.status, 0) << next.err;
  const std::string warning = "icecomp-import: warning: removed 2 temporary files left by ended runs; ";
  EXPECT_EQ(next.err.substr(0, warning.size()), warning) << next.err;
  EXPECT_EQ(std::count(next.err.begin(), next.err.end(), '\n'), 1) << next.err;
  EXPECT_EQ(f.temporaries(), 0);
  EXPECT_EQ(read_file(f.dir.file("ctl.txt")).rfind(list_before, 0), 0u);
}

}  // namespace
}  // namespace icecomp::testing
