#include <fcntl.h>

#include <csignal>

#include "app/run.h"

int main() {
  /// A standard stream that was closed would hand its number to the options
  /// file, and prompts or a diagnostic would be written into it.
  for (int fd = 0; fd <= 2; ++fd)
    if (::fcntl(fd, F_GETFD) == -1) ::open("/dev/null", O_RDWR);
  /// A reader of the prompts that goes away must cost only prompts, as a
  /// closed standard output does: writes to it fail and the run goes on.
  std::signal(SIGPIPE, SIG_IGN);
  textio::Dialogue io(0, textio::Sink{1, nullptr});
  return app::run(io, textio::Sink{2, nullptr});
}
