// The command-line scan that every program shares. A program gives a table
// of its options (one row each: the name, the value's placeholder, what the
// value does, the usage's words and the default) and the few rules of its
// own syntax; the scan matches each argument to a row, takes the value from
// the next argument or after '=' ("--name=value"), and names the nearest
// option for one it does not know.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace icecomp {

// One option of a program's table; `Target` is what the scan fills.
template <typename Target>
struct option_row {
  std::string_view name;   // "--out", or a short option ("-o")
  std::string_view value;  // the value's placeholder in the usage ("FILE"); empty for a switch
  // Stores the value given; a switch is called with an empty one.
  void (*take)(Target& target, const option_row& row, std::string_view value);
  // The usage's words; "{}" stands for the default where the program's
  // usage puts it inline. A row without words is left out of the usage.
  std::string_view help = {};
  // The default as the usage shows it, printed from the settings' own
  // default; none for an option whose absence is its default.
  std::string (*fallback)() = nullptr;
  std::string_view more = {};  // a second usage line, if any

  bool is_long() const { return name.starts_with("--"); }
};

// What an argument is before it is matched to a row.
enum class argument_kind {
  option,          // matched to a row (or refused as unknown)
  operand,         // an input of the program, not an option
  end_of_options,  // "--": every later argument is an operand
  stop,            // the scan ends here (--help)
};

// An argument in option position that names no row.
struct unknown_option {
  std::string_view argument;  // as scanned (cut to `argument_chars`)
  std::string_view name;      // a long option's up to its first '='
  std::string_view nearest;   // the option (or extra name) nearest to it, up to its first '='
};

// A program's options and the rules of its syntax.
template <typename Target>
struct option_syntax {
  std::span<const option_row<Target>> rows;
  // Names the scan knows besides the rows ("--help", "--version"): offered
  // as the nearest option first, in this order.
  std::span<const std::string_view> extra_names = {};
  // Short options (one dash) are matched by prefix, in table order, so that
  // "-input" is "-i"; else every name is matched whole.
  bool short_by_prefix = false;
  // Each argument is matched on this many characters at most.
  size_t argument_chars = std::string_view::npos;
  // Called first for every argument until "--": what it is.
  argument_kind (*kind_of)(Target& target, std::string_view argument);
  void (*operand)(Target& target, std::string_view argument) = nullptr;
  // May end the run or skip the argument.
  void (*unknown)(Target& target, const unknown_option& unknown);
  // A switch given a value after '='; ends the run, or, if it returns, the
  // argument is skipped.
  void (*switch_given_value)(const option_row<Target>& row);
  // An option with a value that is the last argument; may end the run, else
  // the scan ends.
  void (*value_missing)(Target& target, const option_row<Target>& row);
};

// The edit distance of two texts (insertions, deletions, changes).
size_t edit_distance(std::string_view a, std::string_view b);

// Of the extra names (in order) and then the rows' names (in order), the one
// nearest to `name`, the first of equals; a name with two dashes is compared
// with the long options only.
template <typename Target>
std::string_view nearest_option(std::string_view name, const option_syntax<Target>& syntax) {
  std::string_view nearest;
  size_t best = SIZE_MAX;
  auto consider = [&](std::string_view known) {
    const size_t d = edit_distance(name, known);
    if (d < best) {
      best = d;
      nearest = known;
    }
  };
  for (std::string_view e : syntax.extra_names) consider(e);
  for (const option_row<Target>& row : syntax.rows) {
    if (row.is_long() || !name.starts_with("--")) consider(row.name);
  }
  return nearest;
}

// The row that `argument` names: a long option (or, without
// `short_by_prefix`, any) whole, a short one by its prefix; null for none.
template <typename Target>
const option_row<Target>* find_option(const option_syntax<Target>& syntax, std::string_view argument) {
  for (const option_row<Target>& row : syntax.rows) {
    const bool by_prefix = syntax.short_by_prefix && !row.is_long();
    if (by_prefix ? argument.starts_with(row.name) : argument == row.name) return &row;
  }
  return nullptr;
}

// Scans `args` (the arguments after the program name) left to right into
// `target`. An option with a value takes the next argument whatever it
// holds, or, for a long option, the text after its first '='
// (--netcdf=x.nc).
template <typename Target>
void scan_arguments(const option_syntax<Target>& syntax, Target& target,
                    std::span<const std::string_view> args) {
  bool operands_only = false;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string_view whole = args[k];
    if (operands_only) {
      syntax.operand(target, whole);
      continue;
    }
    switch (syntax.kind_of(target, whole)) {
      case argument_kind::stop:
        return;
      case argument_kind::operand:
        syntax.operand(target, whole);
        continue;
      case argument_kind::end_of_options:
        operands_only = true;
        continue;
      case argument_kind::option:
        break;
    }
    const std::string_view arg = whole.substr(0, syntax.argument_chars);
    const option_row<Target>* row = find_option(syntax, arg);
    std::optional<std::string_view> inline_value;
    if (const size_t eq = arg.find('=');
        row == nullptr && arg.starts_with("--") && eq != std::string_view::npos) {
      row = find_option(syntax, arg.substr(0, eq));
      if (row != nullptr && row->is_long()) {
        inline_value = whole.substr(eq + 1);
      } else {
        row = nullptr;
      }
    }
    if (row == nullptr) {
      const std::string_view name = arg.starts_with("--") ? arg.substr(0, arg.find('=')) : arg;
      syntax.unknown(target, unknown_option{arg, name, nearest_option(arg.substr(0, arg.find('=')), syntax)});
      continue;
    }
    if (row->value.empty()) {
      if (inline_value) {
        syntax.switch_given_value(*row);
      } else {
        row->take(target, *row, {});
      }
    } else if (inline_value) {
      row->take(target, *row, *inline_value);
    } else if (k + 1 < args.size()) {
      row->take(target, *row, args[++k]);
    } else {
      syntax.value_missing(target, *row);
      return;
    }
  }
}

// A usage line in the layout of a plain table of options:
// "  --name VALUE" in `head_width` columns (two blanks after a longer one),
// then the words with "{}" replaced by the default; a line end in the words
// starts a line under them.
std::string usage_line(std::string_view name, std::string_view value, std::string_view help,
                       std::string_view fallback, size_t head_width);

template <typename Target>
std::string usage_line(const option_row<Target>& row, size_t head_width) {
  return usage_line(row.name, row.value, row.help, row.fallback != nullptr ? row.fallback() : std::string(),
                    head_width);
}

// The shortest text that reads back as `value` ("0.5", "1").
std::string number_text(double value);

// The thread count that every program's --threads takes: 1..kMostThreads;
// more would cost their stacks and nothing else. 0 in the settings stands
// for every core the process may run on.
inline constexpr int32_t kMostThreads = 1024;
bool is_thread_count(int64_t threads);
// "The thread count must lie within 1..1024".
std::string thread_count_rule();
// The default of --threads as the usage shows it: "all" for 0.
std::string thread_count_text(int32_t threads);

}  // namespace icecomp
