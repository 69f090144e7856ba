#include "base/command_line.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace icecomp {
namespace {

// Each argument alone after the program's name: a shell given the line
// back must see the same argument, and the line must stay one line.
TEST(CommandLine, QuotesWhatAShellWouldChange) {
  struct {
    std::string_view arg;
    const char* line;
  } cases[] = {
      {"-y", "icecomp -y"},
      {"1,1970,12,1971", "icecomp 1,1970,12,1971"},
      {"out/ct_blended.nc", "icecomp out/ct_blended.nc"},
      {"--netcdf-attr=title=x", "icecomp --netcdf-attr=title=x"},
      {"", "icecomp ''"},
      {"two words", "icecomp 'two words'"},
      {"it's", "icecomp 'it'\\''s'"},
      {"'", "icecomp ''\\'''"},
      {"$HOME", "icecomp '$HOME'"},
      {"a;rm -rf b", "icecomp 'a;rm -rf b'"},
      {"`id`", "icecomp '`id`'"},
      {"*.nc", "icecomp '*.nc'"},
      {"~user", "icecomp '~user'"},
      {"a\\b", "icecomp 'a\\b'"},
      {"tab\tin", "icecomp 'tab?in'"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string_view> args = {c.arg};
    EXPECT_EQ(shell_command_line("icecomp", args), c.line) << c.arg;
  }
}

TEST(CommandLine, ArgumentsInOrderOneBlankApart) {
  const std::vector<std::string_view> args = {"-p", "1", "--netcdf", "a b.nc", "-y", "1,1970,12,1971"};
  EXPECT_EQ(shell_command_line("icecomp", args), "icecomp -p 1 --netcdf 'a b.nc' -y 1,1970,12,1971");
  EXPECT_EQ(shell_command_line("icecomp", {}), "icecomp");
}

}  // namespace
}  // namespace icecomp
