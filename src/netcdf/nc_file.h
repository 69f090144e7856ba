// One NetCDF file open through libnetcdf for defining it: dimensions,
// variables and attributes, each call checked.
#pragma once

#include <netcdf.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "files/interrupts.h"
#include "netcdf/netcdf_errors.h"

namespace icecomp {

// One open libnetcdf file: closed (unchecked) when an error leaves the scope.
class nc_file {
 public:
  enum mode { create, reopen };
  nc_file(const std::string& path, const std::string& display_name, mode m = create)
      : display_(display_name) {
    // Both branches throw through check when the library call fails. The destructor doesn't run
    // after a throwing constructor, so open_ is set only once id_ names an open file.
    if (m == create) {
      // The library makes the file anew: a signal waits until it exists.
      int status = NC_NOERR;
      {
        creation_hold hold;
        status = nc_create(path.c_str(), NC_NETCDF4 | NC_CLOBBER, &id_);
      }
      check(status, "creating the file");
    } else {
      // NC_WRITE because a file opened again read-only would refuse new attributes.
      check(nc_open(path.c_str(), NC_WRITE, &id_), "opening the file again");
    }
    open_ = true;
  }
  // Two copies would hold the same id_ and both close it.
  nc_file(const nc_file&) = delete;
  nc_file& operator=(const nc_file&) = delete;
  ~nc_file() {
    if (open_) nc_close(id_);
  }
  int id() const { return id_; }
  void check(int status, std::string_view step) const { check_nc(status, display_, step); }
  // Closes with the status checked, which the destructor can't do. open_ is cleared first: if the
  // close fails and check throws, the destructor must not close the same id a second time.
  void close() {
    open_ = false;
    check(nc_close(id_), "closing the file");
  }

  // Returns the id that var takes in its dims.
  int dim(const char* name, size_t length) {
    int d = -1;
    check(nc_def_dim(id_, name, length, &d), std::string("defining dimension ") + name);
    return d;
  }
  // The dims are ids from dim, slowest varying first. An empty list defines a scalar variable.
  int var(const char* name, nc_type type, std::initializer_list<int> dims) {
    int v = -1;
    const std::vector<int> d(dims);
    check(nc_def_var(id_, name, type, static_cast<int>(d.size()), d.data(), &v),
          std::string("defining variable ") + name);
    return v;
  }
  // The length is value.size(), so no terminating zero is stored with the text. As in the other
  // attribute setters, `var` is an id from var, or NC_GLOBAL for an attribute of the file itself.
  void text(int var, const char* name, const std::string& value) {
    check(nc_put_att_text(id_, var, name, value.size(), value.c_str()), std::string("attribute ") + name);
  }
  void doubles(int var, const char* name, std::initializer_list<double> values) {
    const std::vector<double> v(values);
    check(nc_put_att_double(id_, var, name, NC_DOUBLE, v.size(), v.data()), std::string("attribute ") + name);
  }
  void ints(int var, const char* name, std::initializer_list<int> values) {
    const std::vector<int> v(values);
    check(nc_put_att_int(id_, var, name, NC_INT, v.size(), v.data()), std::string("attribute ") + name);
  }
  void shorts(int var, const char* name, std::initializer_list<short> values) {
    // The explicit int16_t vector selects the overload below; a braced list here would call this
    // one again.
    shorts(var, name, std::vector<int16_t>(values.begin(), values.end()));
  }
  void shorts(int var, const char* name, const std::vector<int16_t>& values) {
    // The library takes short, so the values are copied rather than their pointer cast.
    const std::vector<short> v(values.begin(), values.end());
    check(nc_put_att_short(id_, var, name, NC_SHORT, v.size(), v.data()), std::string("attribute ") + name);
  }
  void bytes(int var, const char* name, const std::vector<int8_t>& values) {
    const std::vector<signed char> v(values.begin(), values.end());
    check(nc_put_att_schar(id_, var, name, NC_BYTE, v.size(), v.data()), std::string("attribute ") + name);
  }
  // NC_UBYTE exists only in the NetCDF-4 format, which the NC_NETCDF4 flag of the constructor
  // gives.
  void ubytes(int var, const char* name, std::initializer_list<unsigned char> values) {
    const std::vector<unsigned char> v(values);
    check(nc_put_att_uchar(id_, var, name, NC_UBYTE, v.size(), v.data()), std::string("attribute ") + name);
  }

 private:
  // The name errors show, which may differ from the path the library opens.
  std::string display_;
  int id_ = -1;
  bool open_ = false;
};

}  // namespace icecomp
