#include "ingest/record_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "base/fatal_error.h"

namespace icecomp {

namespace {

// Buffers of readers that are done, kept for the next file of the run:
// memory the system hands over anew costs a page fault per 4 KiB on its
// first use, which for a stretch of several MB takes longer than reading
// it. At most as many as the archive's two readers use at once.
class buffer_cache {
 public:
  // A kept buffer of at least `bytes` (the smallest such), or none.
  std::unique_ptr<unsigned char[]> take(size_t bytes, size_t& size) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto best = kept_.end();
    for (auto it = kept_.begin(); it != kept_.end(); ++it) {
      if (it->size >= bytes && (best == kept_.end() || it->size < best->size)) best = it;
    }
    if (best == kept_.end()) return nullptr;
    std::unique_ptr<unsigned char[]> buffer = std::move(best->bytes);
    size = best->size;
    kept_.erase(best);
    return buffer;
  }
  void give(std::unique_ptr<unsigned char[]> buffer, size_t size) {
    if (!buffer) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (kept_.size() < kMostKept) {
      kept_.push_back({std::move(buffer), size});
      return;
    }
    // Full: a larger buffer takes the place of the smallest.
    auto smallest = std::min_element(kept_.begin(), kept_.end(),
                                     [](const kept& a, const kept& b) { return a.size < b.size; });
    if (smallest->size < size) *smallest = {std::move(buffer), size};
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    kept_.clear();
  }

 private:
  static constexpr size_t kMostKept = 4;
  struct kept {
    std::unique_ptr<unsigned char[]> bytes;
    size_t size;
  };
  std::mutex mutex_;
  std::vector<kept> kept_;
};

buffer_cache& cache() {
  static buffer_cache kept;
  return kept;
}

}  // namespace

void record_reader::release_kept_buffers() { cache().clear(); }

record_reader::record_reader(in_file& file, size_t record_bytes, size_t stretch_bytes, bool read_ahead)
    : file_(file),
      record_bytes_(record_bytes == 0 ? 1 : record_bytes),
      stretch_bytes_(stretch_bytes),
      read_ahead_(read_ahead) {
  capacity_ = record_bytes_ >= stretch_bytes ? 1 : stretch_bytes / record_bytes_;
  first_capacity_ = std::min(capacity_, record_bytes_ >= kStretchBytes ? 1 : kStretchBytes / record_bytes_);
  // A buffer never holds more records than the file: a record size far
  // beyond the file's length allocates nothing (the file has no record).
  if (file.size() >= 0) {
    const auto records = static_cast<uint64_t>(file.size()) / record_bytes_;
    if (records < capacity_) capacity_ = static_cast<size_t>(records);
    // Rounded up to a whole stretch only where the file holds one.
    whole_stretch_ = static_cast<uint64_t>(file.size()) >= stretch_bytes;
    first_capacity_ = std::min(first_capacity_, capacity_);
    if (capacity_ == 0) {
      at_end_ = true;
      tail_bytes_ = static_cast<size_t>(file.size());
      return;
    }
  }
  allocate(0);
}

void record_reader::allocate(int k) {
  // Too large to count in bytes is too large to have.
  if (capacity_ > SIZE_MAX / record_bytes_) {
    throw fatal_error(kExitAlloc, std::strerror(ENOMEM), "Allocation would exceed memory limit");
  }
  // A buffer of a whole stretch is allocated at the stretch's size, so that
  // the next file, whatever its record size, can take it over.
  const size_t bytes = std::max(capacity_ * record_bytes_, whole_stretch_ ? stretch_bytes_ : 0);
  buffers_[k] = cache().take(bytes, sizes_[k]);
  if (buffers_[k]) return;
  buffers_[k].reset(new (std::nothrow) unsigned char[bytes]);
  if (!buffers_[k])
    throw fatal_error(kExitAlloc, std::strerror(ENOMEM), "Allocation would exceed memory limit");
  sizes_[k] = bytes;
}

record_reader::~record_reader() {
  stop();
  for (int k = 0; k < 2; ++k) cache().give(std::move(buffers_[k]), sizes_[k]);
}

void record_reader::stop() {
  if (pending_.valid()) pending_.wait();
  pending_ = {};
  at_end_ = true;
  taken_ = filled_ = 0;
}

void record_reader::start_read(unsigned char* into) {
  const size_t want = capacity_ * record_bytes_;
  const auto read_now = [&] {
    std::promise<size_t> now;
    try {
      now.set_value(file_.read(into, want));
    } catch (...) {
      now.set_exception(std::current_exception());
    }
    pending_ = now.get_future();
  };
  if (!read_ahead_) {
    read_now();
    return;
  }
  try {
    pending_ = std::async(std::launch::async, [this, into, want] { return file_.read(into, want); });
  } catch (const std::system_error&) {
    read_now();  // no thread to be had: read here and now
  }
}

bool record_reader::refill() {
  if (at_end_) return false;
  size_t want = capacity_ * record_bytes_;
  size_t got;
  if (pending_.valid()) {
    got = pending_.get();
    current_ = 1 - current_;
  } else {
    // The first stretch is read here: a file that fits in one buffer
    // needs no second buffer and no thread.
    want = first_capacity_ * record_bytes_;
    got = file_.read(buffers_[current_].get(), want);
  }
  // Fewer bytes than asked for arrive only at the end of the file; a
  // trailing partial record is dropped with it.
  if (got < want) {
    at_end_ = true;
    tail_bytes_ = got % record_bytes_;
  } else {
    if (!buffers_[1 - current_]) allocate(1 - current_);
    start_read(buffers_[1 - current_].get());
  }
  filled_ = got / record_bytes_;
  taken_ = 0;
  return filled_ > 0;
}

const unsigned char* record_reader::next() {
  size_t count = 0;
  return next_block(1, count);
}

const unsigned char* record_reader::next_block(size_t most, size_t& count) {
  count = 0;
  if (taken_ == filled_ && !refill()) return nullptr;
  count = std::min(std::max(most, size_t{1}), filled_ - taken_);
  const unsigned char* block = buffers_[current_].get() + record_bytes_ * taken_;
  taken_ += count;
  return block;
}

}  // namespace icecomp
