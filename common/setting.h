#pragma once
/// --set KEY=VALUE, as both programs take it: the wizard with --from FILE,
/// the explainer with --answers. One parser, so the two refuse the same
/// settings in the same words.

#include <string>
#include <string_view>
#include <vector>

namespace app {

/// "KEY=VALUE" as given to --set.
struct Setting {
  std::string key;
  std::string value;
  bool operator==(const Setting&) const = default;
};

/// Adds the argument of a --set to settings; empty, or why it is refused
/// (the words after "PROGRAM: "). A value is one answer line: a line break
/// or another control byte in it is the command line's fault, and a key
/// given twice would leave one of its values unused.
std::string add_setting(std::string_view argument, std::vector<Setting>& settings);

}  // namespace app
