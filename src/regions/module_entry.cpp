// The entry points of icecomp-regions.so (modules/region_module_abi.h): every
// failure inside comes back as a status and a message, never as an
// exception across the module's edge.
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <system_error>

#include "base/fatal_error.h"
#include "base/resource_failure.h"
#include "modules/region_module_abi.h"
#include "threads/worker_pool.h"
#include "regions/read_mask.h"
#include "regions/read_shapes.h"

namespace {

// Copies `text` into a buffer of `size` bytes, cutting what does not fit and ending with a zero
// byte. The "%s" format keeps a percent sign in a path or message from being read as a conversion.
void copy_text(char* to, size_t size, const std::string& text) {
  std::snprintf(to, size, "%s", text.c_str());
}

// Runs `work` and turns its outcome into a status: 0 when it returns, otherwise the status of the
// failure with `error` filled in. `where` names the place for exceptions that carry none of their
// own; on success `error` is left as it was.
template <typename Work>
int guarded(icecomp_module_error* error, const char* where, Work work) {
  try {
    work();
    return 0;
  } catch (const icecomp::fatal_error& e) {
    copy_text(error->where, sizeof error->where, e.where());
    copy_text(error->message, sizeof error->message, e.message());
    return e.status();
  } catch (const std::bad_alloc&) {
    copy_text(error->where, sizeof error->where, where);
    copy_text(error->message, sizeof error->message, "Allocation would exceed memory limit");
    return icecomp::kExitAlloc;
  } catch (const std::system_error& e) {
    // A thread of a library that could not be started (the pools go on
    // with the threads they have).
    const icecomp::fatal_error failure = icecomp::thread_start_failure(e);
    copy_text(error->where, sizeof error->where, failure.where());
    copy_text(error->message, sizeof error->message, failure.message());
    return failure.status();
  } catch (const std::exception& e) {
    // Stays the last handler: bad_alloc and system_error derive from std::exception too, and the
    // first matching handler wins.
    copy_text(error->where, sizeof error->where, where);
    copy_text(error->message, sizeof error->message, e.what());
    return icecomp::kExitError;
  }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t icecomp_module_version() { return kRegionModuleVersion; }

__attribute__((visibility("default"))) int icecomp_read_mask(const icecomp_mask_request* request,
                                                             icecomp_mask_reply* reply,
                                                             icecomp_module_error* error) {
  return guarded(error, request->path, [&] {
    std::vector<std::string> warnings;
    icecomp::worker_pool pool(request->threads);
    const icecomp::region_mask mask = icecomp::regions::read_region_mask(
        {request->path, request->names_path, request->field}, warnings, pool);
    // sea_regions refuses an empty list and one of more than 250 regions, so the count lies in
    // 1..250. The reply is first touched here, after the mask has been read, so a failed read
    // leaves it unchanged.
    reply->region_count = static_cast<int32_t>(mask.regions.size());
    for (size_t k = 0; k < mask.regions.size(); ++k) {
      reply->codes[k] = mask.regions[k].code;
      copy_text(reply->names[k], sizeof reply->names[k], mask.regions[k].name);
    }
    // The cells hold positions in the codes and names filled above, or kNoRegion, so both must
    // keep the order of mask.regions.
    std::memcpy(reply->cell_region, mask.cell_region.data(), mask.cell_region.size() * sizeof(int16_t));
    std::string text;
    for (const std::string& w : warnings) text += w + "\n";
    copy_text(reply->warnings, sizeof reply->warnings, text);
  });
}

__attribute__((visibility("default"))) int icecomp_read_shapes(const char* path, const char* label_field,
                                                               icecomp_shape_callback callback, void* context,
                                                               icecomp_module_error* error) {
  // The callback runs inside this guarded call, while the layer is still being read. A failure
  // later in the file returns its status after earlier parts have been handed over, so a caller
  // has to be ready to discard them.
  return guarded(error, path, [&] {
    icecomp::regions::read_shapes(path, label_field, callback, context);
  });
}

}  // extern "C"
