#pragma once
/// The form in the browser: a server on the loopback address that shows a
/// run's questions as one page, walks the dialogue over the answers given
/// at each change, and saves the options file the piped wizard would
/// write for them.

#include <string>

namespace app {

struct WebOptions {
  std::string from;     ///< the options file whose answers the form opens with
  std::string answers;  ///< a file of labelled answers the form opens with
  int port = 0;         ///< 0: a free one
};

/// Serves until Ctrl-C, SIGTERM or SIGHUP; answers not yet saved are then
/// written to a file it names. Returns the exit status.
int serve_form(const WebOptions& options);

/// The command line of trishear-options-web (and of trishear-options --web):
/// the options, or the exit status and message of one that is refused.
struct WebCommand {
  WebOptions options;
  int status = -1;  ///< -1: serve
  std::string message;
};
WebCommand parse_web_command(int argc, const char* const* argv);

}  // namespace app
