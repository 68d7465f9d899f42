#pragma once
/// The command that continues a stopped run, for the last line of a stop's
/// diagnostic when a person reads it on a terminal.

#include <string>
#include <string_view>

namespace app {

/// How this wizard can be started from here: the bare name it was started
/// by when that is how it was found on PATH, or when PATH finds this very
/// program by its name; else the path it was started by, as a shell word.
std::string wizard_command(std::string_view argv0);

/// "To continue: WIZARD --continue 'FILE'" and a line feed; option names
/// another way to go on (--from, for a revision that stopped).
std::string resume_line(std::string_view wizard, std::string_view options_file,
                        std::string_view option = "--continue");

}  // namespace app
