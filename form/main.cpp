/*
 * Parses the command line, then either prints its message and exits or serves the form.
 */
#include <cstdio>

#include "form/server.h"

int main(int argc, char** argv) {
  const app::WebCommand command = app::parse_web_command(argc, argv);
  if (command.status >= 0) {
    std::fputs(command.message.c_str(), command.status == 0 ? stdout : stderr);
    return command.status;
  }
  return app::serve_form(command.options);
}
