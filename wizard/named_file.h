#pragma once
/// A file named on the wizard's command line without an option: the wizard
/// takes no such argument, but a person who names an options file there
/// most likely means to go on with it or to revise it.

#include <string>
#include <string_view>

namespace app {

/// What to say on standard error, each line ending in a line feed: the
/// command that goes on with file when it reads as an options file (a
/// stopped one: --continue; a complete one: --from), else a plain refusal.
/// wizard is how the wizard is started from here. Only a regular file is
/// read, so a pipe or a device never holds the wizard up.
std::string about_named_file(std::string_view file, std::string_view wizard);

}  // namespace app
