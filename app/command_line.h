#pragma once
/// The wizard's command line. With no argument it runs the dialogue; the
/// only arguments it knows ask for its usage or its version, and anything
/// else is refused before a question is asked or a file touched.

#include <string>
#include <string_view>

namespace app {

struct CommandLine {
  enum class Action { run, help, version, refuse };
  Action action = Action::run;
  std::string why;  ///< for refuse: what was wrong
};

CommandLine parse_command_line(int argc, const char* const* argv);

/// The usage lines; the help text adds what the dialogue does.
std::string wizard_usage();
std::string wizard_help();

}  // namespace app
