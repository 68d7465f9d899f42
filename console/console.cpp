#include "console/console.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace textio {

bool write_all(const Sink& sink, std::string_view data) {
  if (sink.text != nullptr) {
    sink.text->append(data);
    return true;
  }
  while (!data.empty()) {
    const ssize_t n = ::write(sink.fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void Console::flush() {
  if (quiet) pending.clear();
  if (pending.empty()) return;
  write_all(sink, pending);  // a console that cannot be written to loses only its prompts
  pending.clear();
}

void Console::go_live() {
  if (!quiet) return;
  quiet = false;
  pending.insert(0, live_note);
  live_note.clear();
}

}  // namespace textio
