// The free-format reading: separators, empty items, slashes, repeat counts,
// integer widths and texts, and the three messages with their item number.
#include "settings/free_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal_error.h"

namespace icecomp {
namespace {

// Reads `line` into targets described by `types` ('b' 8-bit, 'h' 16-bit,
// 'i' 32-bit integer, 't' text), each starting at 77 or "keep", and returns
// the values joined by '|', or the error message.
std::string read_as(std::string_view types, std::string_view line) {
  // There is one slot per type and position, and at position k only the slot of that type is used.
  // The targets refer to these elements, so the vectors must not be resized before the results are
  // read.
  std::vector<int8_t> i8(types.size(), 77);
  std::vector<int16_t> i16(types.size(), 77);
  std::vector<int32_t> i32(types.size(), 77);
  std::vector<std::string> text(types.size(), "keep");
  std::vector<ff_target> targets;
  for (size_t k = 0; k < types.size(); ++k) {
    switch (types[k]) {
      case 'b':
        targets.push_back(ff_target::of(i8[k]));
        break;
      case 'h':
        targets.push_back(ff_target::of(i16[k]));
        break;
      case 'i':
        targets.push_back(ff_target::of(i32[k]));
        break;
      default:
        targets.push_back(ff_target::of(text[k]));
        break;
    }
  }
  // On failure the message replaces the values, and whatever was stored before the fault is not
  // shown. The status and place are checked here, so each failing case in the tables covers them
  // too.
  try {
    read_free_format(line, targets, "here");
  } catch (const fatal_error& e) {
    EXPECT_EQ(e.status(), 2);
    EXPECT_EQ(e.where(), "here");
    return e.message();
  }
  std::string out;
  for (size_t k = 0; k < types.size(); ++k) {
    if (k > 0) out += '|';
    switch (types[k]) {
      case 'b':
        // to_string takes the 8-bit value as an int, so 100 comes out as digits and not as a
        // character.
        out += std::to_string(i8[k]);
        break;
      case 'h':
        out += std::to_string(i16[k]);
        break;
      case 'i':
        out += std::to_string(i32[k]);
        break;
      default:
        out += text[k];
        break;
    }
  }
  return out;
}

constexpr const char* kEof = "End of file";
// Items are counted from 1, by the target being filled.
std::string bad(int item) { return "Bad integer for item " + std::to_string(item) + " in list input"; }
std::string over(int item) { return "Integer overflow while reading item " + std::to_string(item); }

// `types` has one letter per target, so its length sets how many items the line must supply.
struct ff_case {
  const char* types;
  std::string line;
  std::string outcome;
};

void run_cases(const std::vector<ff_case>& cases) {
  for (const ff_case& c : cases) {
    EXPECT_EQ(read_as(c.types, c.line), c.outcome) << "types " << c.types << ", line [" << c.line << "]";
  }
}

// Blanks around a comma or semicolon belong to that one separator, but two separators in a row
// enclose an empty item, which leaves its target alone: \"1,;,4\" fills the first and fourth. A
// slash ends the reading, and all later targets keep their values.
TEST(FreeFormat, SeparatorsEmptyItemsAndSlashes) {
  run_cases({
      {"iiii", "3,1990,2,1995", "3|1990|2|1995"},
      {"iiii", "3 1990 2 1995", "3|1990|2|1995"},
      {"iiii", "  3 , 1990 ,2,  1995  ", "3|1990|2|1995"},
      {"iiii", "1;2 ; 3;4", "1|2|3|4"},
      {"iiii", "\t1\t2,\t3 \t4", "1|2|3|4"},
      {"iiii", ",,6,2000", "77|77|6|2000"},
      {"iiii", ", ,6,2000", "77|77|6|2000"},
      {"iiii", "  ,6 ,, 8", "77|6|77|8"},
      {"iiii", ";6;;8", "77|6|77|8"},
      {"iiii", "1,;,4", "1|77|77|4"},
      {"iiii", "3,1990/", "3|1990|77|77"},
      {"iiii", "3 1990 /", "3|1990|77|77"},
      {"iiii", "3,,/", "3|77|77|77"},
      {"i", "/", "77"},
      {"ii", " / 5 6", "77|77"},
      // Items after the last target are ignored, whatever they hold.
      {"ii", "1 2 x 1.5 'open", "1|2"},
      {"ii", "1,2,", "1|2"},
  });
}

// Running out of line is an error, unlike stopping at a slash. After \"1,\" the second item is
// still awaited, so the trailing comma does not count as an empty item.
TEST(FreeFormat, LineEndingEarlyIsEndOfFile) {
  run_cases({
      {"iiii", "3", kEof},
      {"i", "", kEof},
      {"i", "    ", kEof},
      {"i", "\t\t", kEof},
      {"ii", "1,", kEof},
      {"iii", "1,,", kEof},
      {"t", "'never closed", kEof},
      {"it", "5 \"never closed", kEof},
  });
}

// A count with a value fills that many targets, and a count alone skips them: \"2*5,2*\" gives 5,
// 5 and two untouched. Surplus repeats are dropped, so a huge count is no fault, but 0 is. The
// value is checked against each target's own width: in \"2*200\" the 32-bit target takes it and
// the 8-bit one overflows, hence item 2.
TEST(FreeFormat, RepeatCounts) {
  run_cases({
      {"iiii", "2*5,2*", "5|5|77|77"},
      {"iiii", "4*", "77|77|77|77"},
      {"iii", "2*,9", "77|77|9"},
      {"iii", "2* 9", "77|77|9"},
      {"iii", "1*8 2*9", "8|9|9"},
      {"ii", "5*1", "1|1"},
      {"ii", "1 5*", "1|77"},
      {"ii", "99999999999999999999999999*3", "3|3"},
      {"iii", "2*/ 5", "77|77|77"},
      {"iii", "3*", "77|77|77"},
      {"iiii", "3*", kEof},
      {"ii", "0*5", bad(1)},
      {"ii", "1 0*", bad(2)},
      {"ii", "1 2*5x", bad(2)},
      {"ii", "+2*5", bad(1)},
      {"tti", "2*'x y' 4", "x y|x y|4"},
      {"tt", "2*ab", "ab|ab"},
      {"ib", "2*100", "100|100"},
      {"bi", "2*300", over(1)},
      {"ib", "2*200", over(2)},
  });
}

// Each width is tried at both limits and just beyond them. Thirty digits exceed even 64 bits and
// must still be reported as overflow, while a stray character after the digits makes the item a
// bad integer, not a shorter number.
TEST(FreeFormat, IntegersOfEachWidth) {
  const std::string thirty_digits(30, '9');
  run_cases({
      {"i", "2147483647", "2147483647"},
      {"i", "-2147483648", "-2147483648"},
      {"i", "2147483648", over(1)},
      {"i", "-2147483649", over(1)},
      {"ii", "1 " + thirty_digits, over(2)},
      {"i", "-" + thirty_digits, over(1)},
      {"h", "32767", "32767"},
      {"h", "-32768", "-32768"},
      {"h", "40000", over(1)},
      {"h", "-32769", over(1)},
      {"b", "127", "127"},
      {"b", "-128", "-128"},
      {"b", "128", over(1)},
      {"b", "-129", over(1)},
      {"i", "+5", "5"},
      {"i", "-0", "0"},
      {"i", "007", "7"},
      {"i", "-", bad(1)},
      {"i", "+", bad(1)},
      {"i", "1.5", bad(1)},
      {"i", "5x", bad(1)},
      {"i", "x", bad(1)},
      {"i", "1e3", bad(1)},
      {"i", "--5", bad(1)},
      {"i", "'5'", bad(1)},
      {"ii", "1 \"2\"", bad(2)},
      {"ii", "1 'never closed", bad(2)},
      {"iii", "1 2 3x", bad(3)},
      {"ibh", "1 2 x", bad(3)},
  });
}

// Inside quotes separators are plain text and a doubled quote stands for one; trailing blanks are
// cut, leading ones stay. An empty pair of quotes stores an empty text, unlike an empty item,
// which keeps the old one. Unquoted, a slash ends the whole reading, so \"a/b 3\" leaves the
// integer at 77.
TEST(FreeFormat, Texts) {
  run_cases({
      {"ti", "'a b' 3", "a b|3"},
      {"ti", "\"a, b; c/d\",3", "a, b; c/d|3"},
      {"t", "'it''s'", "it's"},
      {"t", "\"say \"\"hi\"\"\"", "say \"hi\""},
      {"t", "'a\"b'", "a\"b"},
      {"t", "'  lead and trail  '", "  lead and trail"},
      {"ti", "'' 3", "|3"},
      {"ti", "a/b 3", "a|77"},
      {"tt", "a;b", "a|b"},
      {"tt", "a\tb", "a|b"},
      {"tt", "a,,", "a|keep"},
      {"ti", "name.grd 3/", "name.grd|3"},
      {"t", "it's", "it's"},
      {"ti", "5 6", "5|6"},
      {"tt", "'ab'cd", "ab|cd"},
  });
}

// The 50 characters over the limit are skipped, not taken as the next item, so the 4 still reaches
// its target.
TEST(FreeFormat, TextsKeepAtMost250Characters) {
  const std::string long_name(300, 'n');
  EXPECT_EQ(read_as("t", long_name), std::string(250, 'n'));
  EXPECT_EQ(read_as("ti", "'" + long_name + "' 4"), std::string(250, 'n') + "|4");
}

}  // namespace
}  // namespace icecomp
