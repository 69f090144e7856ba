// What one run of icecomp-import is asked to do; filled by the options and
// never changed afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "import/chart_date.h"

namespace icecomp::import {

// A window given by hand: the control list's col0, row0, ncol, nrow.
struct grid_window {
  int32_t col0 = 0;
  int32_t row0 = 0;
  int32_t ncol = 0;
  int32_t nrow = 0;
  friend bool operator==(const grid_window&, const grid_window&) = default;
};

struct import_settings {
  std::string out;                    // the regional grid file
  int8_t code = -1;                   // source code of its observations
  std::string control;                // control list to update; empty: none
  bool append = false;                // add to the existing regional file
  std::optional<grid_window> window;  // instead of the smallest one
  std::optional<civil_date> date;     // the date of every chart
  std::string field;                  // attribute holding the codes; empty: CT under POLY_TYPE
  std::string codes;                  // code table file; empty: the SIGRID-3 total concentration codes
  bool strict = false;                // an unknown code or a raster value past 100 % ends the run
  std::string layer;                  // vector layer; empty: the first
  int band = 1;                       // raster band
  std::string variable;               // NetCDF variable (subdata set)
  std::optional<double> scale;        // percent = raw value × scale, overriding the file's metadata
  std::string srs;                    // the system of every chart (checked); empty: each chart's own
  double min_cover = 0.5;             // share of a cell that must be observed
  int32_t threads = 0;                // --threads: 1..1024, or 0 for every core
  bool allow_references = false;      // charts may read what they name (a VRT's sources, URLs)
  std::vector<std::string> charts;
};

}  // namespace icecomp::import
