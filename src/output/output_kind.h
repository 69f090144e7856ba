// The five composites: which component of cell_stat a file holds.
#pragma once

#include <array>
#include <string>

namespace icecomp {

enum output_kind : int { kind_mea = 0, kind_num = 1, kind_max = 2, kind_min = 3, kind_src = 4 };

// In the order the files are written, with their name endings.
struct composite_file {
  output_kind kind;
  const char* grid_suffix;  // byte-grid file
  const char* cpt_suffix;   // CPT text file
};
inline constexpr std::array<composite_file, 5> kCompositeFiles = {{
    {kind_mea, "_mea.dat", "_mea.tsv"},
    {kind_num, "_num.dat", "_num.tsv"},
    {kind_max, "_max.dat", "_max.tsv"},
    {kind_min, "_min.dat", "_min.tsv"},
    {kind_src, "_src.dat", "_src.tsv"},
}};

// Ends the run (status 2, `where` on the first line) unless `kind` is one of
// the five output kinds 0..4. The main program passes only these; anything
// else would write a file of no defined content.
void require_output_kind(int kind, const std::string& where, const std::string& name);

}  // namespace icecomp
