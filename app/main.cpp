#include <fcntl.h>
#include <unistd.h>

#include "app/resume.h"
#include "app/run.h"

int main() {
  /// A standard stream that was closed would hand its number to the options
  /// file, and prompts or a diagnostic would be written into it.
  for (int fd = 0; fd <= 2; ++fd)
    if (::fcntl(fd, F_GETFD) == -1) ::open("/dev/null", O_RDWR);
  textio::Dialogue io(0, textio::Sink{1, nullptr});
  const int status = app::run(io, textio::Sink{2, nullptr});
  /// A person at a terminal is told how to go on from the records kept;
  /// a piped run's diagnostic stays as it is.
  if (status != 0 && ::isatty(2) == 1)
    textio::write_all(textio::Sink{2, nullptr}, app::resume_line(io.file.name()));
  return status;
}
