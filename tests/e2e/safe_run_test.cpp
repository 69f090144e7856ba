// The real executable around failures it can see coming and ones it
// cannot: the early checks fail before any progress line and change
// nothing, an output that is an input is refused, SIGINT, SIGTERM, SIGHUP
// and SIGQUIT leave the outputs of the last good run, a closed stdout changes no
// output, names in messages show control characters as '?', and each
// warning is one line on stderr that leaves the run as it would be.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace icecomp {
namespace {

using testing::changes;
using testing::folder_copy;
using testing::make_record;
using testing::read_file;
using testing::run_icecomp;
using testing::run_result;
using testing::scratch_dir;
using testing::signal_case;
using testing::write_file;

const std::vector<std::string> kOneMonth = {"-y", "1,1950,1,1950"};
const std::vector<std::string> kFinalNames = {
    "params.txt",         "ct_blended_mea.dat", "ct_blended_num.dat", "ct_blended_max.dat",
    "ct_blended_min.dat", "ct_blended_src.dat", "ct_blended_mea.tsv", "ct_blended_num.tsv",
    "ct_blended_max.tsv", "ct_blended_min.tsv", "ct_blended_src.tsv"};

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string archive_record(const std::string& date, int8_t value) {
  return make_record(date, 1440, 181, std::vector<int8_t>(1440 * 181, value));
}

// A regional file of one record in January 1950 under one entry, and an
// empty archive.
void lay_one_entry(const scratch_dir& dir) {
  write_file(dir.file("ctl_ct.txt"), "r.grd 0 0 2 2 40 1950 1950\n");
  write_file(dir.file("r.grd"), make_record("15.01.1950", 2, 2, {10, 20, 30, 40}));
  write_file(dir.file("mosaic_blended.dat"), "");
  write_file(dir.file("mosaic_blended.src"), "");
}

// The files a run added to a folder, by name.
std::map<std::string, std::string> added(const std::map<std::string, std::string>& before,
                                         const std::map<std::string, std::string>& after) {
  std::map<std::string, std::string> files;
  for (const auto& [name, bytes] : after) {
    if (!before.contains(name)) files[name] = bytes;
  }
  return files;
}

int temporaries_in(const scratch_dir& dir) {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    const std::string leaf = e.path().filename().string();
    if (leaf.starts_with(".icecomp-") && leaf.ends_with(".tmp")) ++n;
  }
  return n;
}

// Runs that must fail at the preparation, before the store and before any
// input is read: no progress line, nothing changed.
struct early_case {
  std::string name;
  std::function<void(const scratch_dir&)> lay;
  std::vector<std::string> args;
  std::string err;
  bool needs_file_modes = false;  // root writes read-only files
};

void PrintTo(const early_case& c, std::ostream* os) { *os << c.name; }

std::vector<early_case> early_cases() {
  // A first entry that would show a progress line, then the fault.
  auto two_entries = [](const std::string& second) {
    return [second](const scratch_dir& d) {
      lay_one_entry(d);
      write_file(d.file("ctl_ct.txt"), "r.grd 0 0 2 2 40 1950 1950\n" + second + "\n");
    };
  };
  auto with_old_outputs = [](const scratch_dir& d) {
    lay_one_entry(d);
    for (const std::string& name : kFinalNames) write_file(d.file(name), "old " + name);
  };
  return {
      {.name = "LaterEntryMissing",
       .lay = two_entries("gone.grd 0 0 1 1 40 1950 1950"),
       .args = join(kOneMonth, {"-p", "1"}),
       .err = "regional grid file\nFile 'gone.grd' does not exist\n"},
      {.name = "ArchiveSourcesMissing",
       .lay =
           [](const scratch_dir& d) {
             lay_one_entry(d);
             std::filesystem::remove(d.file("mosaic_blended.src"));
           },
       .args = join(kOneMonth, {"-tsv", "1"}),
       .err = "blended archive\nFile 'mosaic_blended.src' does not exist\n"},
      {.name = "OutputFolderMissing",
       .lay = with_old_outputs,
       .args = join(kOneMonth, {"-p", "1", "-o", "none/run"}),
       .err = "byte-grid composite file\nFile 'none/run_mea.dat' does not exist\n"},
      {.name = "ReadOnlyCptFile",
       .lay =
           [with_old_outputs](const scratch_dir& d) {
             with_old_outputs(d);
             ASSERT_EQ(chmod(d.file("ct_blended_min.tsv").c_str(), 0444), 0);
           },
       .args = join(kOneMonth, {"-p", "1", "-tsv", "2"}),
       .err = "CPT text composite file\nPermission denied trying to open file 'ct_blended_min.tsv'\n"},
      // An output that is an input: named both, before anything changes.
      {.name = "RunLogIsTheControlList",
       .lay =
           [](const scratch_dir& d) {
             lay_one_entry(d);
             std::filesystem::copy_file(d.file("ctl_ct.txt"), d.file("params.txt"));
           },
       .args = join(kOneMonth, {"-i", "params.txt", "-p", "1"}),
       .err = "run log\nOutput file 'params.txt' is also an input of this run (control list 'params.txt'); "
              "give the output another name\n"},
      {.name = "ByteGridIsARegionalFile",
       .lay =
           [](const scratch_dir& d) {
             lay_one_entry(d);
             std::filesystem::rename(d.file("r.grd"), d.file("x_mea.dat"));
             write_file(d.file("ctl_ct.txt"), "x_mea.dat 0 0 2 2 40 1950 1950\n");
           },
       .args = join(kOneMonth, {"-o", "x"}),
       .err = "byte-grid composite file\nOutput file 'x_mea.dat' is also an input of this run (regional grid "
              "file 'x_mea.dat'); give the output another name\n"},
      {.name = "OutputLinkedOntoTheArchive",
       .lay =
           [with_old_outputs](const scratch_dir& d) {
             with_old_outputs(d);
             std::filesystem::remove(d.file("ct_blended_num.tsv"));
             std::filesystem::create_symlink("mosaic_blended.dat", d.file("ct_blended_num.tsv"));
           },
       .args = join(kOneMonth, {"-tsv", "1"}),
       .err = "CPT text composite file\nOutput file 'ct_blended_num.tsv' is also an input of this run "
              "(blended archive 'mosaic_blended.dat'); give the output another name\n"},
  };
}

class EarlyChecks : public ::testing::TestWithParam<early_case> {};

TEST_P(EarlyChecks, FailBeforeAnyInputIsReadAndChangeNothing) {
  const early_case& c = GetParam();
  if (c.needs_file_modes && geteuid() == 0) GTEST_SKIP() << "root ignores file modes";
  scratch_dir dir;
  c.lay(dir);
  if (::testing::Test::HasFatalFailure()) return;
  const auto before = folder_copy(dir);
  const run_result r = run_icecomp(c.args, dir.path().string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.out, "") << "no progress line before the failure";
  EXPECT_EQ(changes(before, folder_copy(dir)), "");
}

INSTANTIATE_TEST_SUITE_P(Table, EarlyChecks, ::testing::ValuesIn(early_cases()),
                         [](const ::testing::TestParamInfo<early_case>& info) { return info.param.name; });

// A run held in the middle of reading its inputs: the second entry is a
// named pipe that the test keeps open and never writes, so the run waits
// there with every temporary created, however fast the machine.
class HeldRun {
 public:
  HeldRun() {
    lay_one_entry(dir_);
    write_file(dir_.file("ctl_ct.txt"), "r.grd 0 0 2 2 40 1950 1950\nheld.grd 0 0 1 1 40 1950 1950\n");
    for (const std::string& name : kFinalNames) write_file(dir_.file(name), "old " + name);
    EXPECT_EQ(mkfifo(dir_.file("held.grd").c_str(), 0600), 0);
    // Read-write, so that neither this open nor the tool's waits for the
    // other end.
    writer_ = ::open(dir_.file("held.grd").c_str(), O_RDWR);
    EXPECT_GE(writer_, 0);
  }
  ~HeldRun() {
    if (writer_ >= 0) ::close(writer_);
  }
  HeldRun(const HeldRun&) = delete;
  HeldRun& operator=(const HeldRun&) = delete;

  const scratch_dir& dir() const { return dir_; }

 private:
  scratch_dir dir_;
  int writer_ = -1;
};

class Interrupted : public ::testing::TestWithParam<signal_case> {};

TEST_P(Interrupted, RemovesEveryTemporaryAndEndsByTheSignal) {
  const signal_case& c = GetParam();
  HeldRun held;
  const scratch_dir& dir = held.dir();
  const auto before = folder_copy(dir);
  testing::background_run run(testing::icecomp_exe(), join(kOneMonth, {"-p", "1", "-tsv", "1"}),
                              dir.path().string());
  // Never a signal to a process group or to every process.
  ASSERT_GT(run.pid(), 0) << "the program did not start";
  // The run log, five byte grids and five CPT files.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (temporaries_in(dir) < 11 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(temporaries_in(dir), 11) << "the run never reached its inputs";
  ASSERT_EQ(kill(run.pid(), c.sig), 0);
  const run_result r = run.finish(std::chrono::seconds(30));
  EXPECT_EQ(r.status, 128 + c.sig);
  EXPECT_EQ(r.err, std::string("icecomp: interrupted by ") + c.name + "; no output file was changed\n");
  EXPECT_EQ(temporaries_in(dir), 0);
  EXPECT_EQ(changes(before, folder_copy(dir)), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted, ::testing::ValuesIn(testing::kInterruptSignals),
                         [](const ::testing::TestParamInfo<signal_case>& info) { return info.param.name; });

// Two entries and a one-month archive: a run with progress lines and every
// kind of output.
void lay_small_set(const scratch_dir& dir) {
  write_file(dir.file("ctl_ct.txt"), "a.grd 0 0 3 2 40 1950 1950\nb.grd 1 1 2 2 50 1950 1950\n");
  write_file(dir.file("a.grd"), make_record("15.01.1950", 3, 2, {10, 20, 30, 40, 50, 60}) +
                                    make_record("20.01.1950", 3, 2, {15, 25, 35, 45, 55, 65}));
  write_file(dir.file("b.grd"), make_record("10.01.1950", 2, 2, {70, 80, 90, 100}));
  write_file(dir.file("mosaic_blended.dat"), archive_record("15.01.1950", 33));
  write_file(dir.file("mosaic_blended.src"), archive_record("15.01.1950", 120));
}

const std::vector<std::string> kSmallSetArgs = {"-y", "1,1950,2,1950", "-p",   "1", "-tsv",
                                                "2",  "--series",      "s.csv"};

struct stdout_case {
  std::string name;
  std::function<void()> before_exec;
  std::vector<std::string> more_args = {};
};

void PrintTo(const stdout_case& c, std::ostream* os) { *os << c.name; }

class StandardOutput : public ::testing::TestWithParam<stdout_case> {};

TEST_P(StandardOutput, ChangesNoOutput) {
  const stdout_case& c = GetParam();
  scratch_dir normal;
  lay_small_set(normal);
  const auto inputs = folder_copy(normal);
  const run_result first = run_icecomp(kSmallSetArgs, normal.path().string());
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_NE(first.out, "");
  const auto outputs = added(inputs, folder_copy(normal));
  ASSERT_EQ(outputs.size(), 12u);

  scratch_dir dir;
  lay_small_set(dir);
  const run_result r = run_icecomp(join(kSmallSetArgs, c.more_args), dir.path().string(), c.before_exec);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(changes(outputs, added(inputs, folder_copy(dir))), "");
}

INSTANTIATE_TEST_SUITE_P(Table, StandardOutput,
                         ::testing::Values(stdout_case{"Closed", [] { ::close(1); }},
                                           // `| head -c 0`: the reader is gone before the first byte.
                                           stdout_case{"PipeWithoutReader",
                                                       [] {
                                                         int ends[2];
                                                         if (pipe(ends) != 0) _exit(125);
                                                         ::close(ends[0]);
                                                         dup2(ends[1], 1);
                                                         ::close(ends[1]);
                                                       }},
                                           stdout_case{"Quiet", {}, {"--quiet"}}),
                         [](const ::testing::TestParamInfo<stdout_case>& info) { return info.param.name; });

// A name from the control list is shown with control characters as '?';
// one holding a NUL byte cannot be opened at all and names its line.
TEST(NamesInMessages, ControlCharactersShowAsQuestionMarks) {
  scratch_dir dir;
  lay_one_entry(dir);
  write_file(dir.file("ctl_ct.txt"), "r\x1b[2J\x07.grd 0 0 1 1 40 1950 1950\n");
  run_result r = run_icecomp(kOneMonth, dir.path().string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "regional grid file\nFile 'r?[2J?.grd' does not exist\n");

  const std::string nul(1, '\0');
  write_file(dir.file("ctl_ct.txt"),
             "; first\nr.grd 0 0 1 1 40 1950 1950\n'r" + nul + ".grd' 0 0 1 1 40 1950 1950\n");
  r = run_icecomp(kOneMonth, dir.path().string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "ctl_ct.txt:3\nFile name holds a NUL byte\n");
  EXPECT_FALSE(testing::file_exists(dir.file("ct_blended_mea.dat")));
}

// Each warning: one line on stderr, status 0, and where a plain run does
// the same work, the same outputs.
struct warning_case {
  std::string name;
  std::vector<std::string> args;
  std::string warning;  // the text after "icecomp: warning: " (a second line for two warnings)
  std::function<void(const scratch_dir&)> spoil = {};    // turns the small set into the warned input
  std::optional<std::vector<std::string>> same_as = {};  // a run without the warning, same outputs
};

void PrintTo(const warning_case& c, std::ostream* os) { *os << c.name; }

std::vector<warning_case> warning_cases() {
  const std::vector<std::string> plain = kOneMonth;
  auto entries = [](const std::string& more) {
    return [more](const scratch_dir& d) {
      write_file(d.file("ctl_ct.txt"), read_file(d.file("ctl_ct.txt")) + more);
    };
  };
  auto append = [](const std::string& name, const std::string& bytes) {
    return [name, bytes](const scratch_dir& d) { write_file(d.file(name), read_file(d.file(name)) + bytes); };
  };
  std::string long_prefix;
  for (int k = 0; k < 124; ++k) long_prefix += "./";
  return {
      {.name = "ArgumentThatIsNoOption",
       .args = join(plain, {"stray"}),
       .warning = "the argument 'stray' is no option; skipped",
       .same_as = plain},
      {.name = "OptionWithoutValue",
       .args = join(plain, {"-o"}),
       .warning = "the option -o has no value; ignored",
       .same_as = plain},
      {.name = "RunLogSwitchTwo",
       .args = join(plain, {"-p", "2"}),
       .warning = "-p 2 switches nothing (-p takes 1)",
       .same_as = plain},
      {.name = "CptSwitchThree",
       .args = join(plain, {"-tsv", "3"}),
       .warning = "-tsv 3 switches nothing (-tsv takes 1 or 2)",
       .same_as = plain},
      {.name = "VarskSwitchFive",
       .args = join(plain, {"-varsk", "5"}),
       .warning = "-varsk 5 switches nothing (-varsk takes 1)",
       .same_as = plain},
      {.name = "Month13InThePeriod",
       .args = {"-y", "1,1950,13,1950"},
       .warning = "the month 13 of -y lies outside 1..12; the period holds months 1..12 only"},
      {.name = "NameCutTo250",
       .args = join(plain, {"-o", long_prefix + "ab" + std::string(20, 'c')}),
       .warning = "the value of -o is longer than 250 characters; cut to 250",
       .same_as = join(plain, {"-o", "ab"})},
      {.name = "NodataThatIsAConcentration",
       .args = join(plain, {"-9", "0"}),
       .warning = "-9 0 lies within 0..110: raw bytes of that value count as no observation"},
      {.name = "NodataWhoseLowByteIsAConcentration",
       .args = join(plain, {"-9", "-999"}),
       .warning =
           "-9 -999 is stored as 25 in the byte fields: empty max, min and source cells look like data"},
      {.name = "NodataTooWideForTheCptField",
       .args = join(plain, {"-9", "10111", "-tsv", "1"}),
       .warning = "-9 10111 lies outside -999..9999: empty mean cells show as ***** in the CPT files"},
      {.name = "RegionalFileTail",
       .args = plain,
       .warning = "a.grd: the last 9 bytes are no whole record; ignored",
       .spoil = append("a.grd", "15.01.195"),
       .same_as = plain},
      // Bytes of the sources past the last concentration record are not
      // read; a source record cut short that a concentration record needs
      // leaves that record without sources, too.
      {.name = "ArchiveSourceRecordCutShort",
       .args = plain,
       .warning =
           "mosaic_blended.src: the last 700 bytes are no whole record; ignored\n"
           "icecomp: warning: mosaic_blended.src holds fewer records than mosaic_blended.dat; the rest "
           "of mosaic_blended.dat was ignored",
       .spoil =
           [append](const scratch_dir& d) {
             append("mosaic_blended.dat", archive_record("15.01.1950", 90))(d);
             append("mosaic_blended.src", archive_record("15.01.1950", 120).substr(0, 700))(d);
           },
       .same_as = plain},
      {.name = "ArchiveSourcesShorterThanConcentrations",
       .args = plain,
       .warning = "mosaic_blended.src holds fewer records than mosaic_blended.dat; the rest of "
                  "mosaic_blended.dat was ignored",
       .spoil = append("mosaic_blended.dat", archive_record("15.01.1950", 90)),
       .same_as = plain},
      {.name = "EntryWhoseYearsMissThePeriod",
       .args = plain,
       .warning = "c.grd: its years 1960..1961 miss the period; it contributes nothing",
       .spoil = entries("c.grd 0 0 1 1 40 1960 1961\n"),
       .same_as = plain},
      {.name = "EntryWithYearsReversed",
       .args = plain,
       .warning = "c.grd: its years 1951..1949 miss the period; it contributes nothing",
       .spoil = entries("c.grd 0 0 1 1 40 1951 1949\n"),
       .same_as = plain},
      {.name = "EntryBelowRow180",
       .args = plain,
       .warning = "c.grd: its window begins below row 180; it contributes nothing",
       .spoil = entries("c.grd 0 180 1 1 40 1950 1950\n"),
       .same_as = plain},
  };
}

class Warnings : public ::testing::TestWithParam<warning_case> {};

TEST_P(Warnings, OneLineAndTheRunGoesOn) {
  const warning_case& c = GetParam();
  scratch_dir dir;
  lay_small_set(dir);
  if (c.spoil) {
    c.spoil(dir);
    // An entry that contributes nothing still needs its file to be there.
    if (!testing::file_exists(dir.file("c.grd"))) write_file(dir.file("c.grd"), "");
  }
  const auto inputs = folder_copy(dir);
  const run_result r = run_icecomp(c.args, dir.path().string());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "icecomp: warning: " + c.warning + "\n");
  const auto outputs = added(inputs, folder_copy(dir));
  EXPECT_GE(outputs.size(), 5u);
  if (!c.same_as) return;

  scratch_dir plain;
  lay_small_set(plain);
  const auto plain_inputs = folder_copy(plain);
  const run_result p = run_icecomp(*c.same_as, plain.path().string());
  ASSERT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.err, "");
  EXPECT_EQ(changes(added(plain_inputs, folder_copy(plain)), outputs), "");
}

INSTANTIATE_TEST_SUITE_P(Table, Warnings, ::testing::ValuesIn(warning_cases()),
                         [](const ::testing::TestParamInfo<warning_case>& info) { return info.param.name; });

// A file-size limit that the byte grids fit and the NetCDF file does not:
// the library's write fails, and the outputs of the good run stay, without
// the test ignoring SIGXFSZ for the tool.
TEST(FileSizeLimit, FailedNetcdfWriteLeavesTheLastGoodRun) {
  scratch_dir dir;
  lay_one_entry(dir);
  const std::vector<std::string> args =
      join(kOneMonth, {"-p", "1", "--netcdf", "o.nc", "--netcdf-deflate", "0"});
  const run_result good = run_icecomp(args, dir.path().string());
  ASSERT_EQ(good.status, 0) << good.err;
  ASSERT_GT(std::filesystem::file_size(dir.file("o.nc")), 300000u);
  const auto before = folder_copy(dir);
  const run_result r = run_icecomp(args, dir.path().string(), [] {
    struct rlimit limit = {300000, 300000};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("NetCDF file\nError writing file 'o.nc': File too large", 0), 0u) << r.err;
  EXPECT_EQ(changes(before, folder_copy(dir)), "");
}

}  // namespace
}  // namespace icecomp
