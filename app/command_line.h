#pragma once
/// The wizard's command line. With no argument it runs the dialogue;
/// --continue FILE goes on with a stopped options file; --help and
/// --version say what they say; anything else is refused before a
/// question is asked or a file touched.

#include <string>
#include <string_view>

namespace app {

struct CommandLine {
  enum class Action { run, continue_file, help, version, refuse };
  Action action = Action::run;
  std::string file;  ///< for continue_file: the options file
  std::string why;   ///< for refuse: what was wrong
};

CommandLine parse_command_line(int argc, const char* const* argv);

/// The usage lines; the help text adds what the dialogue does.
std::string wizard_usage();
std::string wizard_help();

}  // namespace app
