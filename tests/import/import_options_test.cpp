#include "import/import_options.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace icecomp::import {
namespace {

std::vector<std::string_view> args_of(const std::vector<std::string>& words) {
  return {words.begin(), words.end()};
}

TEST(ImportOptions, ValuesAndForms) {
  const std::vector<std::string> words = {
      "--out",      "a.grd",      "--code=50",        "--control", "ctl.txt", "--window", "1439,2,4,3",
      "--date",     "2012-09-24", "--min-cover=0.25", "--scale",   "0.4",     "--band",   "2",
      "--variable", "ice_conc",   "--append",         "--strict",  "x.shp",   "--",       "--odd-name.tif"};
  const parsed_command p = parse_import_options(args_of(words));
  const import_settings& s = p.settings;
  EXPECT_FALSE(p.help);
  EXPECT_EQ(s.out, "a.grd");
  EXPECT_EQ(s.code, 50);
  EXPECT_EQ(s.control, "ctl.txt");
  EXPECT_EQ(s.window, (grid_window{1439, 2, 4, 3}));
  EXPECT_EQ(s.date, (civil_date{2012, 9, 24}));
  EXPECT_EQ(s.min_cover, 0.25);
  EXPECT_EQ(s.scale, 0.4);
  EXPECT_EQ(s.band, 2);
  EXPECT_EQ(s.variable, "ice_conc");
  EXPECT_TRUE(s.append);
  EXPECT_TRUE(s.strict);
  EXPECT_EQ(s.charts, (std::vector<std::string>{"x.shp", "--odd-name.tif"}));
  EXPECT_TRUE(parse_import_options(args_of({"--help"})).help);
}

TEST(ImportOptions, ErrorsNameTheOption) {
  struct {
    std::vector<std::string> args;
    std::string where, message;
  } const cases[] = {
      {{"--code", "50", "x.shp"}, "--out", "No regional grid file"},
      {{"--out", "a.grd", "x.shp"}, "--code", "No source code"},
      {{"--out", "a.grd", "--code", "50"}, "icecomp-import", "No chart"},
      {{"--out", "a.grd", "--code", "128", "x.shp"}, "--code 128", "0 to 127"},
      {{"--out", "a.grd", "--code", "-1", "x.shp"}, "--code -1", "0 to 127"},
      {{"--out", "a.grd", "--code", "5x", "x.shp"}, "--code 5x", "integer"},
      {{"--out", "a.grd", "--code", "50", "--window", "0,0,10", "x.shp"}, "--window 0,0,10", "col0,row0"},
      {{"--out", "a.grd", "--code", "50", "--window", "1440,0,1,1", "x.shp"},
       "--window 1440,0,1,1",
       "off the grid"},
      {{"--out", "a.grd", "--code", "50", "--window", "0,179,1,2", "x.shp"},
       "--window 0,179,1,2",
       "off the grid"},
      {{"--out", "a.grd", "--code", "50", "--date", "2012-02-30", "x.shp"},
       "--date 2012-02-30",
       "YYYY-MM-DD"},
      {{"--out", "a.grd", "--code", "50", "--min-cover", "1.5", "x.shp"}, "--min-cover 1.5", "0 to 1"},
      {{"--out", "a.grd", "--code", "50", "--scale", "0", "x.shp"}, "--scale 0", "above 0"},
      {{"--out", "a.grd", "--code", "50", "--strict=1", "x.shp"}, "--strict", "no value"},
      {{"--out", "a.grd", "--code", "50", "--colour", "x.shp"}, "--colour", "Unknown option"},
      {{"--out", "a.grd", "--code", "50", "--control"}, "--control", "Missing value"},
      {{"--out", "a\rb.grd", "--code", "50", "x.shp"}, "--out a?b.grd", "control character"},
      {{"--out", "a.grd", "--code", "50", "x\n.shp"}, "chart x?.shp", "control character"},
      {{"--out", "", "--code", "50", "x.shp"}, "--out", "Empty file name"},
  };
  for (const auto& c : cases) {
    const fatal_error e = testing::expect_fatal([&] { parse_import_options(args_of(c.args)); });
    EXPECT_EQ(e.where(), c.where);
    EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
    EXPECT_EQ(e.status(), 2);
  }
}

}  // namespace
}  // namespace icecomp::import
