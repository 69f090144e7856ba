// Whole fixed-size records from an input file, read several at a time into
// one buffer that is allocated once per file.
#pragma once

#include <cstddef>
#include <memory>

#include "state/files.h"

namespace icecomp {

class record_reader {
 public:
  // Reads records of `record_bytes` (at least 1) from the open `file`. A
  // buffer too large for memory ends the run with exit status 1.
  record_reader(in_file& file, size_t record_bytes);
  record_reader(const record_reader&) = delete;
  record_reader& operator=(const record_reader&) = delete;

  // The next complete record, valid until the next call, or nullptr at the
  // end of the file; a record cut short at the end is never returned.
  const unsigned char* next();

 private:
  in_file& file_;
  size_t record_bytes_;
  size_t capacity_;  // records per buffer fill
  std::unique_ptr<unsigned char[]> buffer_;
  size_t filled_ = 0;  // complete records in the buffer
  size_t taken_ = 0;   // of them already returned
  bool at_end_ = false;
};

}  // namespace icecomp
