/*
 * Reads the control list through the given file system and returns its entries in list order.
 */
#include "settings/read_ctl_list.h"

#include "files/files.h"
#include "settings/control_list_format.h"

namespace icecomp {

std::vector<ctl_entry> read_ctl_list(const std::string& name, file_system& fs) {
  in_file list;
  list.open(name, "control list", fs);
  // The reader pulls its bytes through a reference to list, which must stay open until the entries
  // are read.
  ctl_line_reader lines([&list](char* data, size_t size) { return list.read(data, size); }, name);
  std::vector<ctl_entry> entries;
  for (listed_entry& e : read_listed_entries(lines, name)) entries.push_back(std::move(e.entry));
  list.close();
  return entries;
}

}  // namespace icecomp
