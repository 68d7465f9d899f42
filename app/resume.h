#pragma once
/// The command that continues a stopped run, for the last line of a stop's
/// diagnostic when a person reads it on a terminal.

#include <string>
#include <string_view>

namespace app {

/// s as one shell word: in single quotes, each quote inside as '\''.
std::string shell_quoted(std::string_view s);

/// "To continue: { trishear-options-explain --answers 'opts.txt'; cat; } |
/// trishear-options" and a line feed; empty when options_file names no
/// regular file (the run stopped before it could make one).
std::string resume_line(std::string_view options_file);

}  // namespace app
