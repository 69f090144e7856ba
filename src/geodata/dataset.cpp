#include "geodata/dataset.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_http.h>
#include <cpl_string.h>
#include <cpl_vsi_virtual.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/fatal_error.h"
#include "geodata/hdf5_references.h"
#include "geodata/netcdf_extent.h"

namespace icecomp::geodata {

namespace {

thread_local std::string last_message;
thread_local uint64_t failures_seen = 0;

// Keeps GDAL's errors for our own message and counts them for the read
// checks; warnings (a missing .prj sidecar, an unknown metadata item) are
// not the user's business here.
void CPL_STDCALL keep_error(CPLErr level, CPLErrorNum, const char* text) {
  if (level < CE_Failure) return;
  ++failures_seen;
  if (text != nullptr) last_message = text;
}

// The chart formats: each file holds its own data, with side files only
// beside it under its own name (a shapefile's .dbf, .prj; a GeoTIFF's
// .aux.xml). Anything else can be converted to one of them with GDAL's
// tools first.
constexpr const char* kRasterDrivers[] = {"GTiff", "netCDF",    "HDF5", "HDF5Image",
                                          "HDF4",  "HDF4Image", "GRIB", "GPKG"};
constexpr const char* kVectorDrivers[] = {"ESRI Shapefile", "GPKG",       "GeoJSON",     "GeoJSONSeq",
                                          "ESRIJSON",       "FlatGeobuf", "OpenFileGDB", "AVCBin",
                                          "AVCE00",         "netCDF"};
// The image formats a GeoPackage's raster tiles are stored in: kept for the
// GeoPackage driver to decode its own tiles, never opened by name.
constexpr const char* kTileDrivers[] = {"PNG", "JPEG", "WEBP"};
// Formats whose files name the files or URLs that hold the data.
constexpr const char* kReferenceDrivers[] = {"VRT", "OGR_VRT"};

template <size_t N>
bool listed(const char* const (&list)[N], std::string_view name) {
  return std::find(std::begin(list), std::end(list), name) != std::end(list);
}

// Where GDAL would open a network location: its network file systems and
// URLs (which some drivers fetch themselves).
constexpr const char* kNetworkPrefixes[] = {"/vsicurl", "/vsis3",    "/vsigs",      "/vsiaz",  "/vsiadls",
                                            "/vsioss",  "/vsiswift", "/vsiwebhdfs", "/vsihdfs"};
// A file system whose file is a list of pieces of other files.
constexpr const char* kReferencePrefixes[] = {"/vsisparse"};

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool holds_any(const std::string& text, const char* const* begin, const char* const* end) {
  return std::any_of(begin, end, [&](const char* p) { return text.find(p) != std::string::npos; });
}

// A name that reaches the network anywhere inside it (/vsizip//vsicurl/…,
// NETCDF:"http://…":var). The "://" right after a quote is GDAL's syntax
// for a variable of an HDF5 file (HDF5:"file"://var), not a URL's.
bool names_network(const std::string& path) {
  const std::string l = lower(path);
  for (size_t at = l.find("://"); at != std::string::npos; at = l.find("://", at + 1))
    if (at == 0 || l[at - 1] != '"') return true;
  return holds_any(l, std::begin(kNetworkPrefixes), std::end(kNetworkPrefixes));
}

bool names_references(const std::string& path) {
  return holds_any(lower(path), std::begin(kReferencePrefixes), std::end(kReferencePrefixes));
}

// Stands in for a network file system while the network is closed.
class closed_network final : public VSIFilesystemHandler {
 public:
  VSIVirtualHandle* Open(const char* name, const char*, bool set_error, CSLConstList) override {
    if (set_error) refuse(name);
    return nullptr;
  }
  int Stat(const char*, VSIStatBufL*, int) override { return -1; }
  static void refuse(const char* name) {
    CPLError(CE_Failure, CPLE_AppDefined, "%s: network access is not allowed", name);
  }
};

CPLHTTPResult* refuse_fetch(const char* url, CSLConstList, GDALProgressFunc, void*, CPLHTTPFetchWriteFunc,
                            void*, void*) {
  closed_network::refuse(url);
  auto* result = static_cast<CPLHTTPResult*>(CPLCalloc(1, sizeof(CPLHTTPResult)));
  result->nStatus = 1;
  result->pszErrBuf = CPLStrdup("network access is not allowed");
  return result;
}

// What start_gdal set up; changed only under `mutex`.
struct gdal_state {
  std::mutex mutex;
  references refs = references::allowed;  // as GDAL starts: everything on
  std::vector<GDALDriver*> set_aside;     // drivers taken out of the manager
  // Each network file system: GDAL's own handler and the one that refuses
  // (one each, as GDAL deletes the handlers it holds when it ends).
  struct network_prefix {
    std::string prefix;
    VSIFilesystemHandler* open;
    closed_network* closed;
  };
  std::vector<network_prefix> network;
  // Whether PROJ may fetch its grids from the network, as the user's
  // environment set it before anything here changed it.
  bool proj_network = false;
};

gdal_state& state() {
  static gdal_state* s = new gdal_state;  // lives as long as GDAL does
  return *s;
}

void set_aside(gdal_state& s, GDALDriver* driver) {
  GetGDALDriverManager()->DeregisterDriver(driver);
  s.set_aside.push_back(driver);
}

// A default of GDAL's network settings, unless the user's environment or
// configuration gives one.
void default_option(const char* key, const char* value) {
  if (CPLGetConfigOption(key, nullptr) == nullptr) CPLSetConfigOption(key, value);
}

void apply(gdal_state& s, references refs) {
  if (refs == s.refs) return;
  s.refs = refs;
  GDALDriverManager& manager = *GetGDALDriverManager();
  if (refs == references::allowed) {
    for (auto it = s.set_aside.begin(); it != s.set_aside.end();) {
      const char* name = (*it)->GetDescription();
      if (listed(kReferenceDrivers, name) && manager.GetDriverByName(name) == nullptr) {
        manager.RegisterDriver(*it);
        it = s.set_aside.erase(it);
      } else {
        ++it;
      }
    }
    for (const auto& n : s.network) VSIFileManager::InstallHandler(n.prefix, n.open);
    CPLHTTPSetFetchCallback(nullptr, nullptr);
    OSRSetPROJEnableNetwork(s.proj_network ? TRUE : FALSE);
    // A server that accepts the connection and then sends nothing ends the
    // read after 20 s below a byte a second; a large chart may still take
    // as long as it needs.
    default_option("GDAL_HTTP_CONNECTTIMEOUT", "20");
    default_option("GDAL_HTTP_LOW_SPEED_TIME", "20");
    default_option("GDAL_HTTP_LOW_SPEED_LIMIT", "1");
    return;
  }
  for (const char* name : kReferenceDrivers) {
    if (GDALDriver* driver = manager.GetDriverByName(name); driver != nullptr) set_aside(s, driver);
  }
  for (const auto& n : s.network) VSIFileManager::InstallHandler(n.prefix, n.closed);
  CPLHTTPSetFetchCallback(refuse_fetch, nullptr);
  // A chart's system could otherwise make PROJ download a grid.
  OSRSetPROJEnableNetwork(FALSE);
}

void set_references(references refs) {
  gdal_state& s = state();
  const std::lock_guard<std::mutex> lock(s.mutex);
  apply(s, refs);
}

// The drivers a data set of `kind` may open as.
CPLStringList open_drivers(dataset_kind kind, references refs) {
  CPLStringList list;
  auto add = [&](const char* name) {
    if (list.FindString(name) < 0) list.AddString(name);
  };
  if (kind != dataset_kind::vector)
    for (const char* name : kRasterDrivers) add(name);
  if (kind != dataset_kind::raster)
    for (const char* name : kVectorDrivers) add(name);
  if (refs == references::allowed) {
    if (kind != dataset_kind::vector) add("VRT");
    if (kind != dataset_kind::raster) add("OGR_VRT");
  }
  return list;
}

bool has_kind(GDALDriver& driver, unsigned kinds) {
  const bool raster = driver.GetMetadataItem(GDAL_DCAP_RASTER) != nullptr;
  const bool vector = driver.GetMetadataItem(GDAL_DCAP_VECTOR) != nullptr;
  return ((kinds & GDAL_OF_RASTER) != 0 && raster) || ((kinds & GDAL_OF_VECTOR) != 0 && vector);
}

// The driver, outside `allowed`, that claims a file the chart drivers
// would not open: to say what the file is. The formats that reference
// others are asked first.
GDALDriver* format_of(const std::string& path, unsigned kinds, const CPLStringList& allowed) {
  if (GDALDriverH found = GDALIdentifyDriverEx(path.c_str(), kinds, nullptr, nullptr); found != nullptr) {
    GDALDriver* driver = GDALDriver::FromHandle(found);
    return allowed.FindString(driver->GetDescription()) >= 0 ? nullptr : driver;
  }
  std::vector<GDALDriver*> candidates;
  {
    gdal_state& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    candidates = s.set_aside;
  }
  std::stable_partition(candidates.begin(), candidates.end(),
                        [](GDALDriver* d) { return listed(kReferenceDrivers, d->GetDescription()); });
  GDALOpenInfo info(path.c_str(), GA_ReadOnly);
  for (GDALDriver* driver : candidates) {
    if (!has_kind(*driver, kinds)) continue;
    const int claims = driver->pfnIdentify != nullptr     ? driver->pfnIdentify(&info)
                       : driver->pfnIdentifyEx != nullptr ? driver->pfnIdentifyEx(driver, &info)
                                                          : 0;
    if (claims > 0) return driver;
  }
  return nullptr;
}

namespace fs = std::filesystem;

// The file a name stands for: the name itself, or the file inside GDAL's
// subdata set syntax (NETCDF:"file":var); empty when that cannot be told.
std::string named_file(const std::string& path) {
  VSIStatBufL stat;
  if (VSIStatL(path.c_str(), &stat) == 0) return path;
  const size_t quote = path.find(":\"");
  const bool prefix = quote != std::string::npos && quote > 0 &&
                      std::all_of(path.begin(), path.begin() + std::ptrdiff_t(quote), [](char c) {
                        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                      });
  const size_t end = prefix ? path.find('"', quote + 2) : std::string::npos;
  return end == std::string::npos ? "" : path.substr(quote + 2, end - quote - 2);
}

fs::path comparable(const std::string& name) {
  const fs::path p(name);
  return (name.rfind("/vsi", 0) == 0 ? p : fs::absolute(p)).lexically_normal();
}

bool lies_under(const fs::path& file, const fs::path& folder) {
  const fs::path relative = file.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// Whether `file`, which GDAL says the data set reads, is the named file or
// a side file of it: beside it under its own name (a.shp: a.dbf; a.tif:
// a.tif.aux.xml, a.tfw), or inside it when it is a folder (a file
// geodatabase). An Arc/Info coverage keeps its tables in the folder info
// beside the coverage's folder.
bool is_side_file(const std::string& file, const std::string& named, bool folder, bool coverage) {
  const fs::path f = comparable(file), n = comparable(named);
  if (f == n) return true;
  if (coverage) {
    const fs::path base = folder ? n : n.parent_path();
    return lies_under(f, base) || lies_under(f, base.parent_path() / "info");
  }
  if (folder) return lies_under(f, n);
  if (f.parent_path() != n.parent_path()) return false;
  return lower(f.filename().string()).rfind(lower(n.stem().string()) + ".", 0) == 0;
}

// The files a data set reads, as GDAL lists them, and its driver's name.
struct files_read {
  std::string driver;
  std::vector<std::string> files;
  explicit files_read(GDALDataset& dataset)
      : driver(dataset.GetDriver() != nullptr ? dataset.GetDriver()->GetDescription() : "") {
    char** list = dataset.GetFileList();
    for (char** f = list; f != nullptr && *f != nullptr; ++f) files.emplace_back(*f);
    CSLDestroy(list);
  }
};

// An HDF5 file (NetCDF-4) may take a variable's values from any other
// file, which GDAL does not list: each file the data set reads is asked.
void check_hdf5_references(const files_read& read, const std::string& path) {
  if (read.driver != "netCDF" && read.driver != "HDF5" && read.driver != "HDF5Image") return;
  for (const std::string& f : read.files) {
    const std::string reference = hdf5_reference(f);
    if (!reference.empty()) {
      fail(path, "reads other files (its " + reference +
                     "), and such references are not followed; give a chart that holds its own data, or "
                     "allow references with --allow-references");
    }
  }
}

// Ends the run when a classic NetCDF file the data set reads is shorter
// than its header says: the library would read the missing values as
// zeros, and the chart would import with open water where the file ends.
void check_netcdf_whole(const files_read& read, const std::string& path) {
  if (read.driver != "netCDF") return;
  for (const std::string& f : read.files) {
    VSIStatBufL stat;
    VSILFILE* file = VSIFOpenL(f.c_str(), "rb");
    if (file == nullptr || VSIStatL(f.c_str(), &stat) != 0) {
      if (file != nullptr) VSIFCloseL(file);
      continue;
    }
    // A header that lists more than this holds more than any chart does.
    std::vector<uint8_t> head(size_t(std::min<vsi_l_offset>(stat.st_size, vsi_l_offset{4} << 20)));
    const size_t got = VSIFReadL(head.data(), 1, head.size(), file);
    VSIFCloseL(file);
    head.resize(got);
    const std::optional<uint64_t> extent = classic_netcdf_extent(head);
    if (extent && *extent > uint64_t(stat.st_size)) {
      fail(path, "is cut short: its header places its variables within " + std::to_string(*extent) +
                     " bytes, but " + f + " holds " + std::to_string(stat.st_size) +
                     "; give a whole copy of the file");
    }
  }
}

// Ends the run when the data set reads a file other than the one named and
// its side files: a side file may name another (a GeoTIFF's .aux.xml names
// the file of its overviews).
void check_files_read(const files_read& read, const std::string& path) {
  check_hdf5_references(read, path);
  const std::string named = named_file(path);
  if (named.empty()) return;
  VSIStatBufL stat;
  const bool folder = VSIStatL(named.c_str(), &stat) == 0 && VSI_ISDIR(stat.st_mode);
  const bool coverage = read.driver == "AVCBin";
  for (const std::string& f : read.files) {
    if (!is_side_file(f, named, folder, coverage)) {
      fail(path, "reads " + f +
                     ", a file other than the one named and its side files, and such references are not "
                     "followed; give a chart that holds its own data, or allow references with "
                     "--allow-references");
    }
  }
}

}  // namespace

void dataset_closer::operator()(GDALDataset* dataset) const {
  if (dataset != nullptr) GDALClose(GDALDataset::ToHandle(dataset));
}

void start_gdal() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A VRT may carry Python to compute its pixels; it never runs here,
    // whatever GDAL_VRT_ENABLE_PYTHON says (the setting overrides the
    // environment).
    CPLSetConfigOption("GDAL_VRT_ENABLE_PYTHON", "NO");
    // The programs spread their work over pools of their own, sized by
    // --threads; GDAL's multithreaded decoding (GDAL_NUM_THREADS, off unless
    // the environment turns it on) would start threads past that count.
    CPLSetConfigOption("GDAL_NUM_THREADS", "1");
    GDALAllRegister();
    CPLSetErrorHandler(keep_error);
    gdal_state& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.proj_network = OSRGetPROJEnableNetwork() != 0;
    // Only the chart drivers stay registered, so that nothing GDAL opens on
    // its own (an overview or .aux file beside a chart) opens as another
    // format; the VRT drivers come back only when references are allowed.
    GDALDriverManager& manager = *GetGDALDriverManager();
    for (int k = manager.GetDriverCount() - 1; k >= 0; --k) {
      GDALDriver* driver = manager.GetDriver(k);
      const char* name = driver->GetDescription();
      if (!listed(kRasterDrivers, name) && !listed(kVectorDrivers, name) && !listed(kTileDrivers, name) &&
          !listed(kReferenceDrivers, name)) {
        set_aside(s, driver);
      }
    }
    char** prefixes = VSIFileManager::GetPrefixes();
    for (char** p = prefixes; p != nullptr && *p != nullptr; ++p) {
      const std::string prefix = *p;
      if (holds_any(prefix, std::begin(kNetworkPrefixes), std::end(kNetworkPrefixes)) &&
          prefix.rfind("/vsi", 0) == 0) {
        s.network.push_back({prefix, VSIFileManager::GetHandler(prefix.c_str()), new closed_network});
      }
    }
    CSLDestroy(prefixes);
    apply(s, references::refused);
  });
}

std::string last_gdal_message() { return last_message; }

uint64_t gdal_failure_mark() { return failures_seen; }

void fail_on_gdal_failure_since(uint64_t mark, const std::string& where) {
  if (failures_seen == mark) return;
  fail(where, "cannot be read to its end (" + last_message +
                  "); give a whole copy of the file (it may have been cut short)");
}

dataset_ptr open_dataset(const std::string& path, dataset_kind kind, references refs) {
  start_gdal();
  set_references(refs);
  last_message.clear();
  if (refs == references::refused && names_network(path)) {
    fail(path,
         "names a network location, which is not read; give a chart on a local disk, or allow network "
         "reads with --allow-references");
  }
  if (refs == references::refused && names_references(path)) {
    fail(path,
         "names a file made of pieces of other files, which is not read; give a chart that holds its own "
         "data, or allow it with --allow-references");
  }
  const unsigned kinds = kind == dataset_kind::raster   ? GDAL_OF_RASTER
                         : kind == dataset_kind::vector ? GDAL_OF_VECTOR
                                                        : GDAL_OF_RASTER | GDAL_OF_VECTOR;
  const unsigned flags = GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR | kinds;
  const CPLStringList drivers = open_drivers(kind, refs);
  dataset_ptr dataset(GDALDataset::Open(path.c_str(), flags, drivers.List()));
  if (!dataset) {
    const std::string reason = last_message;
    if (GDALDriver* other = format_of(path, kinds, drivers); other != nullptr) {
      const std::string format = std::string(other->GetMetadataItem(GDAL_DMD_LONGNAME) != nullptr
                                                 ? other->GetMetadataItem(GDAL_DMD_LONGNAME)
                                                 : other->GetDescription()) +
                                 " (" + other->GetDescription() + ")";
      if (listed(kReferenceDrivers, other->GetDescription())) {
        fail(path, "is a " + format +
                       ", which reads the files or URLs named inside it, and such references are not "
                       "followed; give a chart that holds its own data, or allow references with "
                       "--allow-references");
      }
      fail(path, "is a " + format +
                     ", not one of the formats read (doc/formats.md); give a chart converted to one of "
                     "them, such as GeoTIFF, NetCDF, a shapefile or a GeoPackage");
    }
    const char* what = kind == dataset_kind::raster   ? "raster"
                       : kind == dataset_kind::vector ? "vector data set"
                                                      : "raster or vector data set";
    fail(path, "cannot be opened as a " + std::string(what) + " (" +
                   (reason.empty() ? "no driver recognises it" : reason) +
                   "); give a chart in one of the formats doc/formats.md lists");
  }
  const files_read read(*dataset);
  if (refs == references::refused) check_files_read(read, path);
  check_netcdf_whole(read, path);
  return dataset;
}

dataset_ptr open_subdataset(const std::string& path, const std::string& name, dataset_kind kind,
                            references refs) {
  // GDAL names a subdata set after its file: NETCDF:"path":var,
  // HDF5:"path"://var, GTIFF_DIR:1:path (and the file given in that
  // syntax, NETCDF:"path", lists NETCDF:"path":var).
  const std::string file = named_file(name), given = named_file(path);
  const bool in_path = (!file.empty() && !given.empty() && comparable(file) == comparable(given)) ||
                       name.find('"' + path + '"') != std::string::npos ||
                       name.find(':' + path + ':') != std::string::npos ||
                       (name.size() > path.size() &&
                        name.compare(name.size() - path.size() - 1, std::string::npos, ':' + path) == 0);
  if (!in_path) {
    fail(path, "lists a part in another file (" + name + "); give a chart that holds its own data");
  }
  return open_dataset(name, kind, refs);
}

namespace {

OGRSpatialReference in_gis_order(const OGRSpatialReference* srs, const std::string& where) {
  if (srs == nullptr || srs->IsEmpty()) {
    fail(where,
         "has no spatial reference system; give the chart with its projection (for a shapefile, its .prj)");
  }
  OGRSpatialReference copy(*srs);
  copy.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return copy;
}

}  // namespace

OGRSpatialReference raster_srs(GDALDataset& dataset, const std::string& where) {
  return in_gis_order(dataset.GetSpatialRef(), where);
}

OGRSpatialReference layer_srs(OGRLayer& layer, const std::string& where) {
  return in_gis_order(layer.GetSpatialRef(), where);
}

}  // namespace icecomp::geodata
