// The program icecomp-import is a launcher that links no GDAL and loads the
// importer, GDAL and all, as the module icecomp-import.so from beside it or
// from ../lib/icecomp/; under an address-space limit it imports, or ends
// with status 1 and its message, never by a signal, leaving nothing behind.
#include <elf.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "import_fixtures.h"

namespace icecomp::testing {
namespace {

const std::string kExe = ICECOMP_IMPORT_EXE;
const std::string kModule = kExe + ".so";

// The libraries an ELF file names as needed (DT_NEEDED), read from its
// dynamic section.
std::vector<std::string> needed_libraries(const std::string& path) {
  const std::string bytes = read_file(path);
  std::vector<std::string> out;
  Elf64_Ehdr header;
  if (bytes.size() < sizeof header) return out;
  std::memcpy(&header, bytes.data(), sizeof header);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) return out;
  auto section = [&](size_t k) {
    Elf64_Shdr s;
    std::memcpy(&s, bytes.data() + header.e_shoff + k * header.e_shentsize, sizeof s);
    return s;
  };
  for (size_t k = 0; k < header.e_shnum; ++k) {
    const Elf64_Shdr dynamic = section(k);
    if (dynamic.sh_type != SHT_DYNAMIC) continue;
    const Elf64_Shdr strings = section(dynamic.sh_link);
    for (size_t at = 0; at + sizeof(Elf64_Dyn) <= dynamic.sh_size; at += sizeof(Elf64_Dyn)) {
      Elf64_Dyn entry;
      std::memcpy(&entry, bytes.data() + dynamic.sh_offset + at, sizeof entry);
      if (entry.d_tag == DT_NULL) break;
      if (entry.d_tag == DT_NEEDED) out.emplace_back(bytes.data() + strings.sh_offset + entry.d_un.d_val);
    }
  }
  return out;
}

bool names_any(const std::vector<std::string>& libraries, const std::vector<std::string>& parts) {
  for (const std::string& library : libraries)
    for (const std::string& part : parts)
      if (library.find(part) != std::string::npos) return true;
  return false;
}

TEST(ImportProgram, TheProgramLinksNoGdalAndItsModuleDoes) {
  const std::vector<std::string> program = needed_libraries(kExe), module = needed_libraries(kModule);
  ASSERT_FALSE(program.empty()) << kExe << " has no dynamic section";
  EXPECT_FALSE(names_any(program, {"gdal", "blas", "lapack", "proj", "geos"}))
      << kExe << " needs " << ::testing::PrintToString(program);
  EXPECT_TRUE(names_any(module, {"libgdal"})) << ::testing::PrintToString(module);
}

// A small chart of each kind: a 25 km polar raster and a SIGRID-3 shapefile.
struct small_charts {
  scratch_dir dir;
  small_charts() {
    raster_spec spec;
    spec.srs_wkt = polar_stereo_wkt();
    spec.transform = kPolarGridTransform;
    spec.width = kPolarGridColumns;
    spec.height = kPolarGridRows;
    spec.nodata = 255;
    for (int r = 0; r < spec.height; ++r)
      for (int c = 0; c < spec.width; ++c) spec.values.push_back((c + r) % 23 == 0 ? 255 : (c * 7 + r) % 101);
    write_raster(dir.file("nic_19710317.tif"), spec);
    const std::string wgs84 = wgs84_wkt();
    write_sigrid_chart(dir.file("cis_19710301.shp"), wgs84,
                       {sigrid_polygon("I", "92", box_polygon(wgs84, 10, 70, 11, 71))});
  }
};

// Runs the importer with an address-space limit set before it starts.
run_result import_within(size_t limit_mb, const std::vector<std::string>& args, const std::string& cwd) {
  background_run run(kExe, args, cwd, [limit_mb] {
    struct rlimit l = {limit_mb << 20, limit_mb << 20};
    setrlimit(RLIMIT_AS, &l);
  });
  return run.finish(std::chrono::seconds(120));
}

bool has_temporary(const scratch_dir& dir) {
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string().rfind(".icecomp-", 0) == 0) return true;
  return false;
}

TEST(ImportProgram, ImportsUnderAOneGigabyteAddressSpaceLimit) {
  if (built_with_address_sanitizer() || built_with_thread_sanitizer()) {
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  }
  small_charts charts;
  for (const char* chart : {"nic_19710317.tif", "cis_19710301.shp"}) {
    const std::string free_out = std::string("free_") + chart + ".grd",
                      limited_out = std::string(chart) + ".grd";
    ASSERT_EQ(run_import({"--out", free_out, "--code", "60", chart}, charts.dir.path()).status, 0) << chart;
    const run_result r =
        import_within(1024, {"--out", limited_out, "--code", "60", chart}, charts.dir.path());
    EXPECT_EQ(r.status, 0) << chart << ": " << r.err;
    EXPECT_EQ(r.err, "") << chart;
    EXPECT_TRUE(read_file(charts.dir.file(limited_out)) == read_file(charts.dir.file(free_out))) << chart;
  }
}

// From plenty down to too little for GDAL's libraries: every run imports
// the chart or ends with status 1 and the allocation message, never by a
// signal, and leaves no temporary and no partial file behind.
TEST(ImportProgram, EveryAddressSpaceLimitImportsOrEndsWithStatusOne) {
  if (built_with_address_sanitizer() || built_with_thread_sanitizer()) {
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  }
  small_charts charts;
  ASSERT_EQ(run_import({"--out", "free.grd", "--code", "60", "nic_19710317.tif"}, charts.dir.path()).status,
            0);
  const std::string expected = read_file(charts.dir.file("free.grd"));
  int imported = 0, refused = 0;
  for (size_t mb : {1024, 768, 512, 448, 384, 320, 256, 224, 192, 160, 128, 96, 64}) {
    const run_result r =
        import_within(mb, {"--out", "nic.grd", "--code", "60", "nic_19710317.tif"}, charts.dir.path());
    const std::string at = std::to_string(mb) + " MB: ";
    EXPECT_FALSE(has_temporary(charts.dir)) << at << "a temporary is left";
    if (r.status == 0) {
      ++imported;
      EXPECT_TRUE(read_file(charts.dir.file("nic.grd")) == expected) << at;
      std::filesystem::remove(charts.dir.file("nic.grd"));
      continue;
    }
    ++refused;
    EXPECT_EQ(r.status, 1) << at << r.err;
    EXPECT_TRUE(r.err.find("memory limit") != std::string::npos || r.err.find("refused") != std::string::npos)
        << at << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << at << r.err;
    EXPECT_FALSE(file_exists(charts.dir.file("nic.grd"))) << at;
  }
  EXPECT_GT(imported, 0);
  EXPECT_GT(refused, 0);
}

void copy_program(const std::string& from, const std::string& to) {
  std::filesystem::create_directories(std::filesystem::path(to).parent_path());
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(to, std::filesystem::perms::owner_all);
}

TEST(ImportProgram, FindsItsModuleOnlyBesideItOrInLibIcecomp) {
  scratch_dir dir;
  const std::string bin = dir.file("bin"), program = dir.file("bin/icecomp-import");
  copy_program(kExe, program);
  // Neither the library path nor the working folder is searched.
  const std::string build = std::filesystem::path(kExe).parent_path().string();
  run_result r =
      run_program(program, {"--help"}, build, [build] { setenv("LD_LIBRARY_PATH", build.c_str(), 1); });
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "icecomp-import\nIts module icecomp-import.so is neither in " + bin + " nor in " + bin +
                       "/../lib/icecomp; install icecomp whole (it needs GDAL)\n");

  // The installed layout.
  copy_program(kModule, dir.file("lib/icecomp/icecomp-import.so"));
  r = run_program(program, {"--help"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("icecomp-import"), std::string::npos) << r.out;

  // Beside the program first: a file there that is no module is refused.
  write_file(dir.file("bin/icecomp-import.so"), "not a module\n");
  r = run_program(program, {"--help"}, dir.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.substr(0, r.err.find('(')),
            "icecomp-import\nIts module " + bin + "/icecomp-import.so cannot be loaded ")
      << r.err;
}

// `make install` puts the module where the installed program looks for it.
TEST(ImportProgram, InstalledItFindsItsModule) {
  scratch_dir dir;
  const std::string build = std::filesystem::path(kExe).parent_path().string();
  const run_result install =
      run_program("/usr/bin/env", {"cmake", "--install", build, "--prefix", dir.path().string()}, dir.path());
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  ASSERT_TRUE(file_exists(dir.file("lib/icecomp/icecomp-import.so")));
  small_charts charts;
  const run_result r =
      run_program(dir.file("bin/icecomp-import"), {"--out", "nic.grd", "--code", "60", "nic_19710317.tif"},
                  charts.dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(file_exists(charts.dir.file("nic.grd")));
}

}  // namespace
}  // namespace icecomp::testing
