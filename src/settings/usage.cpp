/*
 * Holds the help text and the version line as string literals joined at compile time; nothing in
 * them is computed from the settings.
 */
#include "settings/usage.h"

#ifndef ICECOMP_VERSION
// Used only when the build defines no version. A build that does must give a quoted string, since
// version_text joins it to its neighbours as adjacent literals.
#define ICECOMP_VERSION "1.0.0"
#endif

namespace icecomp {

// The defaults are typed out here and not taken from run_settings, so a default changed there,
// such as ctl_ct.txt for -i, has to be changed here as well. Adjacent literals join with nothing
// between them, so each line carries its own line end and the padding that keeps the columns
// aligned.
std::string usage_text() {
  return "Usage: icecomp [option value]...\n"
         "Builds monthly composite sea-ice concentration grids north of 45 N (1440 x 180\n"
         "cells of 0.25 degrees) from regional ice-chart grids and the blended archive.\n"
         "\n"
         "Options (each takes the next argument as its value; the last one given wins):\n"
         "  -i FILE        control list of regional grid files        (default ctl_ct.txt)\n"
         "  -o PREFIX      prefix of every output file name           (default ct_blended)\n"
         "  -y M1,Y1,M2,Y2 composite period, month/year to month/year (default 1,1901,12,2013)\n"
         "                 years within 1901..2020; four numbers in one argument\n"
         "  -p 1           write the run log params.txt               (default 0: none)\n"
         "  -tsv 1|2       also write the five CPT text composites    (default 0: none)\n"
         "  -varsk 1       take archive cells of raw source byte 40   (default 0: excluded)\n"
         "  -9 N           missing-value code, -32768..32767          (default 122)\n"
         "  --netcdf FILE  also write the NetCDF-4 / CF file FILE     (default: none)\n"
         "  --netcdf-deflate N\n"
         "                 its deflate level, 0..9 (0: uncompressed)  (default 1)\n"
         "  --min-obs N    a cell of fewer observations is empty in FILE (default 1)\n"
         "  -h, --help     show this text;  --version  show the version\n"
         "\n"
         "Inputs: the control list; the regional grid files it names; mosaic_blended.dat\n"
         "and mosaic_blended.src in the working directory.\n"
         "Outputs: PREFIX_mea.dat, _num.dat, _max.dat, _min.dat, _src.dat (byte grids);\n"
         "with -tsv the same names ending .tsv (CPT version 10 text); with -p 1 params.txt.\n"
         "Exit status: 0 complete run, 1 allocation failure, 2 any other error.\n";
}

std::string version_text() { return "icecomp " ICECOMP_VERSION "\n"; }

}  // namespace icecomp
