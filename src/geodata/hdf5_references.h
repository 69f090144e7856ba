// What an HDF5 file (a NetCDF-4 file is one) reads besides itself: a
// variable whose values lie in other files it names (external storage), a
// virtual variable mapped onto other files, a link into another file. GDAL
// lists none of them among the files a data set reads, and HDF5 follows
// them wherever they lead.
#pragma once

#include <string>

namespace icecomp::geodata {

// The first such reference in the file `path`, said in words ("variable
// /ice takes its values from /etc/passwd"); "" when it holds none or is no
// HDF5 file.
std::string hdf5_reference(const std::string& path);

}  // namespace icecomp::geodata
