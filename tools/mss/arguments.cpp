/*
 * Sorts a command's arguments into positional ones, flags, options with values and a help request,
 * stopping at the first error. The loop skips args[0]; an option whose value stands apart takes
 * the following argument as its value, and after "--" every argument is positional.
 */
#include "tools/mss/arguments.h"

#include <algorithm>

namespace {

bool Among(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

Arguments ParseArguments(const std::vector<std::string>& args,
                         const std::vector<std::string>& flags,
                         const std::vector<std::string>& with_value) {
  Arguments a;
  bool options_ended = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is shorter than two characters, so it stays positional.
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      a.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // Only long options split at "=": "--codes=a.txt" gives name "--codes" and value "a.txt",
    // while "-c=x" stays whole as the name.
    const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
    const std::string name = arg.substr(0, equals);
    if (name == "--help" || name == "-h") {
      a.help = true;
    } else if (Among(flags, name)) {
      if (equals != std::string::npos) a.error = name + " takes no value";
      a.flags.insert(name);
    } else if (Among(with_value, name)) {
      if (equals == std::string::npos && i + 1 == args.size())
        a.error = name + (name == "--separator" ? " needs a value" : " needs a file name");
      else if (a.values.count(name))
        a.error = name + " given twice";
      else
        a.values[name] = equals != std::string::npos ? arg.substr(equals + 1) : args[++i];
    } else {
      a.error = "unknown option " + name;
    }
    // The first error returns at once, leaving later arguments unread.
    if (!a.error.empty()) return a;
  }
  return a;
}
