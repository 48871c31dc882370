#pragma once
// The arguments of one talvorn-mss command, as most programs take them:
// options anywhere, a long option's value after "=" or as the next argument,
// "--" ending the options, "-" an ordinary argument (standard output, where a
// file is written).
//
//   Arguments       what was given: positional arguments, options with and without values
//   ParseArguments  the arguments after the command's name; `error` says what is wrong

#include <map>
#include <set>
#include <string>
#include <vector>

struct Arguments {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;  // options with a value
  std::set<std::string> flags;                // options without one
  bool help = false;
  std::string error;
  bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
  const std::string* Value(const std::string& option) const {
    const auto it = values.find(option);
    return it == values.end() ? nullptr : &it->second;
  }
  // The option's value, or "" when it was not given.
  std::string ValueOr(const std::string& option) const {
    const std::string* value = Value(option);
    return value ? *value : "";
  }
};

// `args[0]` is the command's name. `flags` take no value (--json), `with_value`
// take one ("--codes FILE" or "--codes=FILE").
Arguments ParseArguments(const std::vector<std::string>& args,
                         const std::vector<std::string>& flags,
                         const std::vector<std::string>& with_value);
