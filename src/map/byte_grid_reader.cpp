/*
 * Reads one month record of a byte-grid file by position and spreads its bytes into values and
 * presence flags. Opening a record_file checks the size and takes the first record's date as the
 * base from which the position of a wanted month is computed, so the file must hold consecutive
 * months; the date of the record read is then compared with the month asked for. For kinds other
 * than count, a count file found beside the first is read the same way and replaces the presence
 * flags.
 */
#include "map/byte_grid_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/byte_grid_format.h"
#include "base/fatal_error.h"
#include "files/files.h"

namespace icecomp::map {
namespace {

// The month of a record's date, in the map's terms.
std::optional<year_month> month_of_date(const char* date) {
  const std::optional<period_month> m = month_of_record_date(date);
  if (!m) return std::nullopt;
  return year_month{m->yy, m->mm};
}

// A byte-grid file opened for reading records by position.
class record_file {
 public:
  record_file(std::string name, file_system& fs)
      : name_(std::move(name)), fd_{fs, fs.open(name_.c_str(), O_RDONLY | O_CLOEXEC, 0)} {
    if (fd_.fd < 0) fail("byte-grid composite file", open_error_message(errno, name_));
    struct stat st {};
    if (fs.fstat(fd_.fd, &st) != 0) fail("byte-grid composite file", open_error_message(errno, name_));
    if (!S_ISREG(st.st_mode))
      fail("byte-grid composite file", "Cannot open file '" + name_ + "': not a regular file");
    // Size 0 needs its own test: it divides evenly, but leaves no first record for month_at(0) to
    // read.
    if (st.st_size == 0 || st.st_size % kGridRecordBytes != 0)
      fail(name_, "Not a byte-grid composite: its size " + std::to_string(st.st_size) +
                      " bytes is no whole number of 259572-byte month records; give the prefix of a "
                      "composite run's files");
    records_ = st.st_size / kGridRecordBytes;
    first_ = month_at(0);
  }

  const std::string& name() const { return name_; }
  year_month first() const { return first_; }
  year_month last() const { return shifted(first_, records_ - 1); }

  // The record of month `when`, checked against its date.
  std::string record_of(year_month when) const {
    // With a first month of 11.1990, month 02.1991 gives 1 * 12 + (2 - 11) = 3, the fourth record.
    const int64_t k = (int64_t{when.year} - first_.year) * 12 + (when.month - first_.month);
    if (k < 0 || k >= records_)
      fail(name_, "Month " + format_year_month(when) + " lies outside the file, which holds " +
                      format_year_month(first_) + " to " + format_year_month(last()) +
                      "; give --month within that period");
    std::string record(kGridRecordBytes, '\0');
    read_at(record.data(), kGridRecordBytes, k * kGridRecordBytes);
    // A gap or a repeated month passes the size check and shows only here, where position and date
    // disagree. A date that does not parse compares unequal too.
    if (month_of_date(record.data()) != when)
      fail(name_, "Record " + std::to_string(k + 1) + " holds the date '" + record.substr(0, kDateBytes) +
                      "', not 15." + format_year_month(when) +
                      ": the file is no composite of consecutive months");
    return record;
  }

 private:
  static year_month shifted(year_month from, int64_t months) {
    // Months are counted with January as 0, so the remainder gives the month: 11.1990 is 23890,
    // plus 3 is 23893, which divides into year 1991 and remainder 1, February.
    const int64_t index = int64_t{from.year} * 12 + (from.month - 1) + months;
    return year_month{static_cast<int32_t>(index / 12), static_cast<int>(index % 12) + 1};
  }

  year_month month_at(int64_t k) const {
    char date[kDateBytes];
    read_at(date, kDateBytes, k * kGridRecordBytes);
    std::optional<year_month> m = month_of_date(date);
    if (!m)
      fail(name_, "Record " + std::to_string(k + 1) + " begins with '" + std::string(date, kDateBytes) +
                      "', not a date 15.MM.YYYY: give the prefix of a composite run's files");
    return *m;
  }

  void read_at(char* data, int64_t size, int64_t offset) const {
    int64_t done = 0;
    while (done < size) {
      // pread may deliver less than asked for, so each turn continues behind the bytes already
      // read.
      const ssize_t n = fd_.fs.pread(fd_.fd, data + done, static_cast<size_t>(size - done), offset + done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0)
        fail("byte-grid composite file", "Error reading file '" + name_ + "': " + std::strerror(errno));
      // Without this test a file that became shorter after its size was taken would keep the loop
      // running forever.
      if (n == 0) fail("byte-grid composite file", "Unexpected end of file '" + name_ + "'");
      done += n;
    }
  }

  // The open file, closed with the record file (also when its constructor
  // ends the run: members are destroyed then).
  struct descriptor {
    file_system& fs;
    int fd = -1;
    descriptor(file_system& on, int open_fd) : fs(on), fd(open_fd) {}
    // A copy would close the same descriptor a second time.
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    ~descriptor() {
      if (fd >= 0) fs.close(fd);
    }
  };

  // Must stay declared before fd_, whose initializer opens the file by this name.
  std::string name_;
  descriptor fd_;
  int64_t records_ = 0;
  year_month first_;
};

const uint8_t* cell_bytes(const std::string& record, int row) {
  return reinterpret_cast<const uint8_t*>(record.data()) + kHeadBytes + int64_t{row} * kRowBytes;
}

}  // namespace

std::string byte_grid_file(const std::string& prefix, map_kind kind) {
  return prefix + std::string(byte_grid_suffix(kind));
}

month_grid read_byte_grid_month(const std::string& prefix, map_kind kind, std::optional<year_month> when,
                                missing_code nodata, file_system& fs) {
  record_file file(byte_grid_file(prefix, kind), fs);
  month_grid grid;
  grid.kind = kind;
  grid.when = when.value_or(file.first());
  grid.file = file.name();
  const std::string record = file.record_of(grid.when);

  // Unsigned like the raw byte it is compared with: a signed -1 would never equal 255.
  const uint8_t empty_byte = static_cast<uint8_t>(nodata.low_byte());
  for (int j = 0; j < kRows; ++j) {
    const uint8_t* row = cell_bytes(record, j);
    for (int i = 0; i < kCols; ++i) {
      const int c = j * kCols + i;
      const uint8_t b = row[i];
      switch (kind) {
        case map_kind::count:
          grid.value[c] = b;
          grid.present[c] = b != 0;
          break;
        case map_kind::source:
          // Byte 0xFF is stored as -1, while the presence test below still compares the raw byte.
          grid.value[c] = static_cast<int8_t>(b);  // codes are signed 8-bit
          grid.present[c] = b != empty_byte;
          break;
        default:
          grid.value[c] = b;
          grid.present[c] = b != empty_byte;
          break;
      }
    }
  }

  const std::string count_name = byte_grid_file(prefix, map_kind::count);
  struct stat count_st {};
  // Without a regular count file the flags from the loop above stand. One that is there must hold
  // the same month, or record_of ends the run.
  if (kind != map_kind::count && fs.stat(count_name.c_str(), &count_st) == 0 && S_ISREG(count_st.st_mode)) {
    const std::string counts = record_file(count_name, fs).record_of(grid.when);
    for (int j = 0; j < kRows; ++j) {
      const uint8_t* row = cell_bytes(counts, j);
      // Only the flag changes: a cell with count 0 keeps its byte in value, so readers of the grid
      // have to look at present first.
      for (int i = 0; i < kCols; ++i) grid.present[j * kCols + i] = row[i] != 0;
    }
  }
  return grid;
}

}  // namespace icecomp::map
