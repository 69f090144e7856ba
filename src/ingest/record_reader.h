// Whole fixed-size records from an input file, read several at a time into
// a buffer allocated once per file, or kept from the file before. In a file
// longer than one buffer, the next stretch is read into a second buffer on
// a thread of its own while the caller works on the records of the first,
// so that copying the file in costs the caller no time.
#pragma once

#include <cstddef>
#include <future>
#include <memory>

#include "files/files.h"

namespace icecomp {

class record_reader {
 public:
  // The stretch of a reader that hands out single records: small records
  // then do not cost one system call (or one read-ahead) each.
  static constexpr size_t kStretchBytes = size_t{1} << 20;

  // Reads records of `record_bytes` (at least 1) from the open `file`, which
  // must stay open and untouched by others until next() has returned
  // nullptr or the reader is gone. Buffers too large for memory end the run
  // with exit status 1. About `stretch_bytes` are read at a time (at least
  // one record), but no more than kStretchBytes the first time, which is
  // read on the caller's thread: a small file costs no large buffer, and
  // the caller waits for the first read only. Without `read_ahead` (a run
  // on one thread) every stretch is read on the caller's thread.
  record_reader(in_file& file, size_t record_bytes, size_t stretch_bytes = kStretchBytes,
                bool read_ahead = true);
  record_reader(const record_reader&) = delete;
  record_reader& operator=(const record_reader&) = delete;
  ~record_reader();  // waits for a read in flight

  // The next complete record, valid until the next call, or nullptr at the
  // end of the file; a record cut short at the end is never returned. A read
  // error ends the run here, once the records of the stretches read before it
  // have been returned.
  const unsigned char* next();
  // The next complete records as one block, at most `most` (at least 1) of
  // them and never more than the rest of the stretch read last; `count`
  // tells how many. Valid, like next()'s, until the next call; nullptr (and
  // count 0) at the end of the file.
  const unsigned char* next_block(size_t most, size_t& count);
  // Waits for a read in flight and drops its result, so that the file can
  // be closed; next() returns nullptr afterwards.
  void stop();
  // The bytes of a record cut short at the end of the file (dropped), once
  // next() has returned nullptr at the end.
  size_t tail_bytes() const { return tail_bytes_; }

  // A reader that is done keeps its buffers for the next one (a few, for
  // the files of one run); this frees them.
  static void release_kept_buffers();

 private:
  // Buffer k holds capacity_ records: one a reader before it left, or new.
  void allocate(int k);
  // Reads the next stretch of the file into `into`; its byte count (or its
  // error) comes from pending_.
  void start_read(unsigned char* into);
  // Makes the next stretch current once the last one is used up; false at
  // the end of the file.
  bool refill();

  in_file& file_;
  size_t record_bytes_;
  size_t capacity_;        // records per buffer
  size_t first_capacity_;  // records of the first read
  size_t stretch_bytes_;
  bool whole_stretch_ = true;  // the file holds a whole stretch
  bool read_ahead_ = true;     // the next stretch is read on a thread of its own
  std::unique_ptr<unsigned char[]> buffers_[2];
  size_t sizes_[2] = {0, 0};     // their bytes
  int current_ = 0;              // the buffer whose records are being returned
  std::future<size_t> pending_;  // the read into the other one
  size_t filled_ = 0;            // complete records in the current buffer
  size_t taken_ = 0;             // of them already returned
  bool at_end_ = false;
  size_t tail_bytes_ = 0;
};

}  // namespace icecomp
