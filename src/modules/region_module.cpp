/*
 * Brings region masks from a library opened at run time into the run, and lets that work go on
 * beside the rest of it. load_region_module opens the library at the first request and keeps its
 * entry points; read_region_mask_file calls one of them and turns the plain C reply into a
 * region_mask. pending_region_mask puts that call on a thread: start launches it, read stores
 * either the mask or the exception, and take joins before it looks at either. That join is what
 * lets the two threads share the members without a lock.
 */
#include "modules/region_module.h"

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/fatal_error.h"
#include "base/resource_failure.h"
#include "base/warning.h"
#include "modules/program_module.h"

namespace icecomp {

namespace {

region_module load(const std::string& wanted_for) {
  hold_blas_to_one_thread();
  const std::string folder = program_folder();
  if (folder.empty())
    fail(wanted_for,
         "The program's own folder cannot be found, so neither can " + std::string(kRegionModuleName));
  for (const std::string& path : module_places(folder, kRegionModuleName)) {
    // The first file that exists decides: if it cannot be loaded or has the wrong version, the run
    // ends instead of trying the next place.
    if (::access(path.c_str(), F_OK) != 0) continue;
    // RTLD_NOW resolves the functions here, so a missing GDAL symbol shows as a load failure with
    // a message and not in the middle of a later call.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      fail(wanted_for, "The region module " + path + " cannot be loaded (" + loader_message() +
                           "); reinstall icecomp with its GDAL libraries");
    }
    const auto version =
        reinterpret_cast<icecomp_module_version_fn>(::dlsym(handle, "icecomp_module_version"));
    region_module m;
    m.read_mask = reinterpret_cast<icecomp_read_mask_fn>(::dlsym(handle, "icecomp_read_mask"));
    m.read_shapes = reinterpret_cast<icecomp_read_shapes_fn>(::dlsym(handle, "icecomp_read_shapes"));
    // The null test comes first because version is called in the same condition.
    if (version == nullptr || version() != kRegionModuleVersion || m.read_mask == nullptr ||
        m.read_shapes == nullptr) {
      fail(wanted_for,
           "The region module " + path + " belongs to another version of icecomp; reinstall icecomp");
    }
    return m;  // stays loaded until the process ends
  }
  fail(wanted_for, std::string("The region module ") + kRegionModuleName + " is neither in " + folder +
                       " nor in " + folder + "/../lib/icecomp; install icecomp whole (it needs GDAL)");
}

}  // namespace

const region_module& load_region_module(const std::string& wanted_for) {
  static std::mutex mutex;
  static region_module loaded;
  std::lock_guard lock(mutex);
  // read_mask doubles as the mark that loading is done, since load returns only with it set. If
  // load throws, the mark stays null and the next call tries again.
  if (loaded.read_mask == nullptr) loaded = load(wanted_for);
  return loaded;
}

void check_module_status(int status, const icecomp_module_error& error) {
  if (status == 0) return;
  // strnlen keeps the copy inside the array even when a text fills it without a closing zero.
  throw fatal_error(status, std::string(error.where, strnlen(error.where, sizeof error.where)),
                    std::string(error.message, strnlen(error.message, sizeof error.message)));
}

region_mask read_region_mask_file(const std::string& path, const std::string& names_path,
                                  const std::string& field, int threads, std::vector<std::string>& warnings) {
  const region_module& module = load_region_module("option --regions");
  region_mask mask;
  mask.file = path;
  // Filled before the call, so a cell the module leaves untouched has no region.
  mask.cell_region.assign(kCells, kNoRegion);
  // The reply holds 250 names of 64 bytes besides its codes and warnings, about 18 kB, so it goes
  // on the heap and not on the stack.
  auto reply = std::make_unique<icecomp_mask_reply>();
  *reply = icecomp_mask_reply{};
  reply->cell_region = mask.cell_region.data();
  icecomp_module_error error{};
  const icecomp_mask_request request{path.c_str(), names_path.c_str(), field.c_str(),
                                     static_cast<int32_t>(std::max(threads, 1))};
  check_module_status(module.read_mask(&request, reply.get(), &error), error);
  // A negative count gives no regions, and one that is too large stops at kMaxRegions.
  const int32_t n = std::clamp(reply->region_count, 0, kMaxRegions);
  for (int32_t k = 0; k < n; ++k) {
    mask.regions.push_back({reply->codes[k], std::string(reply->names[k], strnlen(reply->names[k], 64))});
  }
  for (int16_t& r : mask.cell_region) {
    // Keeps each index within mask.regions: with n = 3, the values 0 to 2 stay and 3 becomes
    // kNoRegion.
    if (r < kNoRegion || r >= n) r = kNoRegion;
  }
  const std::string text(reply->warnings, strnlen(reply->warnings, sizeof reply->warnings));
  // Splits at line feeds: "a\nb\n" gives "a" and "b", and the loop ends with start at the size, so
  // no empty warning follows. A last line without a line feed is taken whole.
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    warnings.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return mask;
}

namespace {

// GDAL's own names are GDAL's to find: its virtual file systems (/vsizip/,
// /vsicurl/ ...) and a driver's prefix (NETCDF:"file.nc":variable, GPKG:...).
bool gdal_name(const std::string& path) {
  if (path.rfind("/vsi", 0) == 0) return true;
  const size_t colon = path.find(':');
  // A single letter before the colon does not count as a driver's prefix, so "C:mask.tif" is
  // checked as an ordinary path while "GPKG:x" is left to GDAL.
  if (colon == std::string::npos || colon < 2) return false;
  for (size_t k = 0; k < colon; ++k) {
    const char ch = path[k];
    if (!((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_')) return false;
  }
  return true;
}

void require_existing(const std::string& path, const char* what) {
  if (path.empty() || gdal_name(path)) return;
  std::error_code ec;
  // With an error code given, exists returns false when the question itself fails, so a path that
  // cannot be examined is refused as well.
  if (!std::filesystem::exists(path, ec)) {
    fail(std::string(what) + " " + path, "does not exist; check the name");
  }
}

}  // namespace

pending_region_mask::pending_region_mask(std::string path, std::string names_path, std::string field,
                                         int threads)
    : path_(std::move(path)),
      names_path_(std::move(names_path)),
      field_(std::move(field)),
      threads_(std::max(threads, 1)) {
  // Done here because start may later call load on the reader thread, which is too late to change
  // the environment.
  hold_blas_to_one_thread();
  require_existing(path_, "region mask");
  require_existing(names_path_, "region names");
}

void pending_region_mask::read() {
  try {
    mask_ = read_region_mask_file(path_, names_path_, field_, threads_, warnings_);
  } catch (...) {
    // An exception that left a thread's function would end the process, so it is kept for take to
    // throw on the caller's thread.
    error_ = std::current_exception();
  }
}

void pending_region_mask::start() {
  if (started_) return;
  started_ = true;
  if (threads_ == 1) {
    read();
    return;
  }
  try {
    reader_ = std::thread([this] {
      // The placing spreads over the run's threads; at a lower priority it
      // takes only what the reading of the inputs leaves idle. Its helper
      // threads inherit the priority.
      ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);
      read();
    });
  } catch (const std::system_error& e) {
    // No room for the thread's stack (a memory limit) or no thread left
    // (a process limit): the module's loading and placing, which need far
    // more, would not fit either.
    throw thread_start_failure(e);
  }
}

pending_region_mask::~pending_region_mask() {
  // Destroying a joinable std::thread terminates the process, and the reader writes to this
  // object's members until it ends.
  if (reader_.joinable()) reader_.join();
}

const region_mask& pending_region_mask::take(console& con) {
  // Covers a caller that never called start; after an earlier start this does nothing.
  start();
  if (reader_.joinable()) reader_.join();
  if (error_) std::rethrow_exception(error_);
  if (!taken_) {
    for (const std::string& w : warnings_) warn(con, w);
    taken_ = true;
  }
  return mask_;
}

}  // namespace icecomp
