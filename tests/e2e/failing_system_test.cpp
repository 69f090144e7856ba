// Whole runs, called in-process, on a file system that fails where the real
// one cannot be made to: a write error in each kind of output, a full disk
// at the reservation, a read error in the middle of an input, a failed
// close; and a record that ends the run. Each case first makes a good run,
// keeps a copy of every file of the folder, then runs again with the fault:
// the run ends with its status and message (naming final names only), and
// the folder holds exactly the copy, with no temporary left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/fatal_error.h"
#include "run.h"
#include "support/faulty_file_system.h"
#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::changes;
using testing::faulty_file_system;
using testing::folder_copy;
using testing::make_record;
using testing::read_file;
using testing::scratch_dir;
using testing::write_file;

// Every output kind, all in one folder: the run log, five byte grids, five
// CPT files and the series, created in that order.
const std::vector<std::string> kArgs = {"-y", "1,1950,2,1950", "-p",        "1", "-tsv",
                                        "1",  "--series",      "series.csv"};
constexpr int kRunLog = 1;
constexpr int kFirstGrid = 2;
constexpr int kFirstCpt = 7;
constexpr int kSeries = 12;
const std::string kTemporaries = ".icecomp-*";
constexpr size_t kArchiveRecord = 12 + 181 * 1442;

// Enters a folder for the life of the object: the run reads the archive and
// writes the run log under fixed names in the working folder.
class working_folder {
 public:
  explicit working_folder(const std::filesystem::path& dir) : before_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~working_folder() { std::filesystem::current_path(before_); }
  working_folder(const working_folder&) = delete;
  working_folder& operator=(const working_folder&) = delete;

 private:
  std::filesystem::path before_;
};

std::string archive_record(const std::string& date, int8_t value) {
  return make_record(date, 1440, 181, std::vector<int8_t>(1440 * 181, value));
}

// A regional file of two records a month and a two-month archive, large
// enough that a read error can fall in the middle of each.
void lay_inputs(const scratch_dir& dir) {
  write_file(dir.file("ctl_ct.txt"), "r.grd 0 0 40 30 40 1950 1950\n");
  std::string grd;
  for (const char* date : {"05.01.1950", "20.01.1950", "05.02.1950", "20.02.1950"}) {
    grd += make_record(date, 40, 30, std::vector<int8_t>(40 * 30, 60));
  }
  write_file(dir.file("r.grd"), grd);
  write_file(dir.file("mosaic_blended.dat"),
             archive_record("15.01.1950", 30) + archive_record("15.02.1950", 35));
  write_file(dir.file("mosaic_blended.src"),
             archive_record("15.01.1950", 120) + archive_record("15.02.1950", 120));
}

// Runs in-process with `fs` and the console captured.
void run_in(const scratch_dir& dir, const std::vector<std::string>& args, file_system& fs, console& con) {
  working_folder here(dir.path());
  const std::vector<std::string_view> views(args.begin(), args.end());
  run(views, run_context{con, fs, 2});
}

struct failing_case {
  std::string name;
  std::function<void(faulty_file_system&)> fault = {};
  std::function<void(const scratch_dir&)> spoil = {};  // inputs changed after the good run
  std::string where;
  std::string message;
  int status = kExitError;
  bool before_any_input = false;  // the run fails before any progress line
};

void PrintTo(const failing_case& c, std::ostream* os) { *os << c.name; }

// The fault hits the temporary of the `nth` output created.
std::function<void(faulty_file_system&)> on_output(int nth, std::function<void(faulty_file_system&)> fault) {
  return [nth, fault](faulty_file_system& fs) {
    fs.only_nth_file(kTemporaries, nth);
    fault(fs);
  };
}

std::vector<failing_case> failing_cases() {
  const std::string eio = "Input/output error";
  const std::string full = "No space left on device";
  auto write_fails = [](size_t after, int err) {
    return [after, err](faulty_file_system& fs) { fs.fail_write_after(kTemporaries, after, err); };
  };
  return {
      {.name = "WriteErrorInAByteGrid",
       .fault = on_output(kFirstGrid + 1, write_fails(1000, EIO)),
       .where = "byte-grid composite file",
       .message = "Error writing file 'ct_blended_num.dat': " + eio},
      {.name = "FullDiskInTheLastByteGrid",
       .fault = on_output(kFirstGrid + 4, write_fails(300000, ENOSPC)),
       .where = "byte-grid composite file",
       .message = "Error writing file 'ct_blended_src.dat': " + full},
      {.name = "WriteErrorInACptFile",
       .fault = on_output(kFirstCpt + 1, write_fails(70000, EIO)),
       .where = "CPT text composite file",
       .message = "Error writing file 'ct_blended_num.tsv': " + eio},
      {.name = "WriteErrorInTheRunLog",
       .fault = on_output(kRunLog, write_fails(0, EIO)),
       .where = "run log",
       .message = "Error writing file 'params.txt': " + eio},
      {.name = "WriteErrorInTheSeries",
       .fault = on_output(kSeries, write_fails(10, ENOSPC)),
       .where = "series file",
       .message = "Error writing file 'series.csv': " + full},
      {.name = "CloseErrorOfACptFile",
       .fault = on_output(kFirstCpt + 3, [](faulty_file_system& fs) { fs.fail_close(kTemporaries, EIO); }),
       .where = "CPT text composite file",
       .message = "Error closing file 'ct_blended_min.tsv': " + eio},
      {.name = "NoRoomAtTheReservation",
       .fault = on_output(kFirstGrid + 2, [](faulty_file_system& fs) { fs.fail_reserve(kTemporaries); }),
       .where = "byte-grid composite file",
       .message = "Error writing file 'ct_blended_max.dat': " + full,
       .before_any_input = true},
      {.name = "NoRoomForACptFile",
       .fault = on_output(kFirstCpt + 4, [](faulty_file_system& fs) { fs.fail_reserve(kTemporaries); }),
       .where = "CPT text composite file",
       .message = "Error writing file 'ct_blended_src.tsv': " + full,
       .before_any_input = true},
      {.name = "ReadErrorInTheRegionalFile",
       .fault = [](faulty_file_system& fs) { fs.fail_read_after("r.grd", 3000); },
       .where = "regional grid file",
       .message = "Error reading file 'r.grd': " + eio},
      {.name = "ReadErrorInTheArchiveSources",
       .fault = [](faulty_file_system& fs) { fs.fail_read_after("mosaic_blended.src", 300000); },
       .where = "blended archive",
       .message = "Error reading file 'mosaic_blended.src': " + eio},
      // An allocation that fails anywhere, on the read-ahead's thread or a
      // writer's, ends the run with status 1.
      // Six archive records take two fills of the reader's buffer; the
      // second is read ahead on a thread of its own.
      {.name = "AllocationFailsInTheArchiveReadAhead",
       .fault =
           [](faulty_file_system& fs) { fs.throw_bad_alloc_after("mosaic_blended.src", 4 * kArchiveRecord); },
       .spoil =
           [](const scratch_dir& d) {
             std::string dat;
             std::string src;
             for (int mm = 1; mm <= 6; ++mm) {
               dat += archive_record("15.0" + std::to_string(mm) + ".1950", 30);
               src += archive_record("15.0" + std::to_string(mm) + ".1950", 120);
             }
             write_file(d.file("mosaic_blended.dat"), dat);
             write_file(d.file("mosaic_blended.src"), src);
           },
       .where = "Cannot allocate memory",
       .message = "Allocation would exceed memory limit",
       .status = kExitAlloc},
      {.name = "AllocationFailsWritingACptFile",
       .fault = on_output(kFirstCpt + 2,
                          [](faulty_file_system& fs) { fs.throw_bad_alloc_after(kTemporaries, 100000); }),
       .where = "Cannot allocate memory",
       .message = "Allocation would exceed memory limit",
       .status = kExitAlloc},
      {.name = "MonthOutsideTheYearInATakenRecord",
       .spoil =
           [](const scratch_dir& d) {
             write_file(d.file("r.grd"), make_record("05.13.1950", 40, 30, std::vector<int8_t>(40 * 30, 60)));
           },
       .where = "r.grd: record 1 (date '05.13.1950')",
       .message = "Month 13 lies outside 1..12"},
  };
}

class FailingSystem : public ::testing::TestWithParam<failing_case> {};

TEST_P(FailingSystem, LeavesTheOutputsOfTheLastGoodRun) {
  const failing_case& c = GetParam();
  scratch_dir dir;
  lay_inputs(dir);
  {
    console con(console::kCapture);
    run_in(dir, kArgs, disk(), con);
  }
  if (c.spoil) c.spoil(dir);
  const std::map<std::string, std::string> before = folder_copy(dir);
  ASSERT_EQ(before.size(), 16u) << "four inputs and twelve outputs";

  faulty_file_system fs;
  if (c.fault) c.fault(fs);
  console con(console::kCapture);
  const fatal_error e = testing::expect_fatal([&] { run_in(dir, kArgs, fs, con); });
  EXPECT_EQ(e.status(), c.status);
  EXPECT_EQ(e.where(), c.where);
  EXPECT_EQ(e.message(), c.message);
  if (c.before_any_input) {
    EXPECT_EQ(con.captured(), "") << "the run fails before reading its inputs";
  }
  // Every name and every byte as the good run left them; nothing else.
  EXPECT_EQ(changes(before, folder_copy(dir)), "");
}

INSTANTIATE_TEST_SUITE_P(Table, FailingSystem, ::testing::ValuesIn(failing_cases()),
                         [](const ::testing::TestParamInfo<failing_case>& info) { return info.param.name; });

}  // namespace
}  // namespace icecomp
