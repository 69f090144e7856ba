#include "ingest/record_reader.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "state/fatal_error.h"

namespace icecomp {

namespace {

// About this much is read per call, so that small records do not cost one
// system call each.
constexpr size_t kFillBytes = size_t{1} << 20;

}  // namespace

record_reader::record_reader(in_file& file, size_t record_bytes)
    : file_(file), record_bytes_(record_bytes == 0 ? 1 : record_bytes) {
  capacity_ = record_bytes_ >= kFillBytes ? 1 : kFillBytes / record_bytes_;
  buffer_.reset(new (std::nothrow) unsigned char[capacity_ * record_bytes_]);
  if (!buffer_) throw fatal_error(kExitAlloc, std::strerror(ENOMEM), "Allocation would exceed memory limit");
}

const unsigned char* record_reader::next() {
  if (taken_ == filled_) {
    if (at_end_) return nullptr;
    const size_t want = capacity_ * record_bytes_;
    const size_t got = file_.read(buffer_.get(), want);
    // Fewer bytes than asked for arrive only at the end of the file; a
    // trailing partial record is dropped with it.
    if (got < want) at_end_ = true;
    filled_ = got / record_bytes_;
    taken_ = 0;
    if (filled_ == 0) return nullptr;
  }
  return buffer_.get() + record_bytes_ * taken_++;
}

}  // namespace icecomp
