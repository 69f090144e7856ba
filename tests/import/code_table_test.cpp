/*
 * Checks that code_table turns the text of a concentration code into percent, for two built-in
 * tables and for tables read from a file. A lookup has three kinds of result: a number, a marker
 * such as kUnknownConcentration for a code the table does know, or an empty optional for one it
 * doesn't. The last test holds that a faulty file raises a fatal error that points at the line.
 */
#include "import/code_table.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace icecomp::import {
namespace {

// Two digits can span a range in tenths, giving its middle: "13" is (10 + 30) / 2 = 20. In "81"
// the final 1 counts as ten tenths, hence (80 + 100) / 2 = 90.
TEST(CodeTable, SigridTotalConcentration) {
  const code_table t = code_table::sigrid_total_concentration();
  struct {
    const char* code;
    std::optional<int> value;
  } const cases[] = {
      {"98", 0},   {"00", 0},  {"01", 0},  {"02", 0},  {"1", 0},   {"1.0", 0},
      {" 02 ", 0}, {"10", 10}, {"50", 50}, {"90", 90}, {"91", 95}, {"92", 100},
      {"12", 15},  {"13", 20}, {"89", 85}, {"79", 80}, {"81", 90}, {"99", kUnknownConcentration},
      {"93", {}},  {"21", {}}, {"", {}},   {"-9", {}}, {"9+", {}}, {"100", {}},
      {"5.5", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(t.value_of(c.code), c.value) << "'" << c.code << "'";
}

// Ranges give their middle, so "4-6" is 50, but must ascend: "6-4" has no value. Blanks around a
// code are dropped, while one inside it, as in "9 +", makes it unknown.
TEST(CodeTable, EggTotalConcentration) {
  const code_table t = code_table::egg_total_concentration();
  struct {
    const char* code;
    std::optional<int> value;
  } const cases[] = {
      {"<1", 0},     {"1", 10},    {"9", 90},
      {" 10 ", 100}, {"9+", 95},   {"4-6", 50},
      {"9-10", 95},  {"1-10", 55}, {"X", kUnknownConcentration},
      {"01", {}},    {"92", {}},   {"6-4", {}},
      {"11", {}},    {"0", {}},    {"", {}},
      {"9 +", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(t.value_of(c.code), c.value) << "'" << c.code << "'";
}

TEST(CodeTable, OwnTableFromAFile) {
  testing::scratch_dir dir;
  // Mixes LF and CR LF ends, a comment, an empty line and a quoted code holding a blank, all of
  // which the reader must accept.
  testing::write_file(dir.file("eggs.txt"),
                      "# egg-code total concentrations\n"
                      "9+ 95\r\n"
                      "10 100\n"
                      "\n"
                      "1. 10\n"
                      "\"open water\" 0\n"
                      "fast 101\n"
                      "land none\n");
  const code_table t = code_table::read(dir.file("eggs.txt"));
  EXPECT_EQ(t.value_of("9+"), 95);
  EXPECT_EQ(t.value_of("10"), 100);
  EXPECT_EQ(t.value_of("1."), 10);
  EXPECT_EQ(t.value_of("open water"), 0);
  EXPECT_EQ(t.value_of("fast"), kUnknownConcentration);
  EXPECT_EQ(t.value_of("land"), kNotObserved);
  // Own codes match as written: "01" is not "1.".
  EXPECT_EQ(t.value_of("01"), std::nullopt);
  // A built-in code is no fallback for a table read from a file.
  EXPECT_EQ(t.value_of("92"), std::nullopt);
}

TEST(CodeTable, BadLinesEndTheRunNamingTheLine) {
  testing::scratch_dir dir;
  struct {
    const char* text;
    const char* line;
    const char* message;
  } const cases[] = {
      {"9+ 95\n10\n", ":2", "Expected 'CODE VALUE'"},
      {"9+ 95 extra\n", ":1", "Expected 'CODE VALUE'"},
      {"9+ 111\n", ":1", "is not 0..100"},
      {"9+ ninety\n", ":1", "is not 0..100"},
      {"# x\n9+ 95\n9+ 90\n", ":3", "given twice"},
      {"\"open 0\n", ":1", "Expected 'CODE VALUE'"},
  };
  for (const auto& c : cases) {
    testing::write_file(dir.file("t.txt"), c.text);
    const fatal_error e = testing::expect_fatal([&] { code_table::read(dir.file("t.txt")); });
    EXPECT_EQ(e.where(), dir.file("t.txt") + c.line) << c.text;
    EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
    EXPECT_EQ(e.status(), 2);
  }
}

}  // namespace
}  // namespace icecomp::import
