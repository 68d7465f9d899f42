#pragma once
/// The wizard's command line. With no argument it runs the dialogue;
/// --continue FILE goes on with a stopped options file; --help and
/// --version say what they say; a FILE alone is looked at only to say how
/// to go on with it; anything else is refused before a question is asked
/// or a file touched. A FILE whose name begins with '-' may follow "--".

#include <string>
#include <string_view>
#include <vector>

#include "common/setting.h"

namespace app {

struct CommandLine {
  enum class Action { run, continue_file, revise_file, help, version, named_file, refuse };
  Action action = Action::run;
  std::string file;  ///< for continue_file, revise_file and named_file: the options file
  /// For revise_file: the answers given by key, in the order given.
  std::vector<Setting> settings;
  std::string why;   ///< for refuse: what was wrong
};

CommandLine parse_command_line(int argc, const char* const* argv);

/// The usage lines; the help text adds what the dialogue does.
std::string wizard_usage();
std::string wizard_help();

}  // namespace app
