#include "ingest/record_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>

#include "base/fatal_error.h"

namespace icecomp {

record_reader::record_reader(in_file& file, size_t record_bytes, size_t stretch_bytes)
    : file_(file), record_bytes_(record_bytes == 0 ? 1 : record_bytes) {
  capacity_ = record_bytes_ >= stretch_bytes ? 1 : stretch_bytes / record_bytes_;
  first_capacity_ = std::min(capacity_, record_bytes_ >= kStretchBytes ? 1 : kStretchBytes / record_bytes_);
  // A buffer never holds more records than the file: a record size far
  // beyond the file's length allocates nothing (the file has no record).
  if (file.size() >= 0) {
    const auto records = static_cast<uint64_t>(file.size()) / record_bytes_;
    if (records < capacity_) capacity_ = static_cast<size_t>(records);
    first_capacity_ = std::min(first_capacity_, capacity_);
    if (capacity_ == 0) {
      at_end_ = true;
      tail_bytes_ = static_cast<size_t>(file.size());
      return;
    }
  }
  allocate(buffers_[0]);
}

void record_reader::allocate(std::unique_ptr<unsigned char[]>& buffer) const {
  // Too large to count in bytes is too large to have.
  if (capacity_ > SIZE_MAX / record_bytes_) {
    throw fatal_error(kExitAlloc, std::strerror(ENOMEM), "Allocation would exceed memory limit");
  }
  buffer.reset(new (std::nothrow) unsigned char[capacity_ * record_bytes_]);
  if (!buffer) throw fatal_error(kExitAlloc, std::strerror(ENOMEM), "Allocation would exceed memory limit");
}

record_reader::~record_reader() { stop(); }

void record_reader::stop() {
  if (pending_.valid()) pending_.wait();
  pending_ = {};
  at_end_ = true;
  taken_ = filled_ = 0;
}

void record_reader::start_read(unsigned char* into) {
  const size_t want = capacity_ * record_bytes_;
  try {
    pending_ = std::async(std::launch::async, [this, into, want] { return file_.read(into, want); });
  } catch (const std::system_error&) {
    // No thread to be had: read here and now.
    std::promise<size_t> now;
    try {
      now.set_value(file_.read(into, want));
    } catch (...) {
      now.set_exception(std::current_exception());
    }
    pending_ = now.get_future();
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
    if (!buffers_[1 - current_]) allocate(buffers_[1 - current_]);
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
