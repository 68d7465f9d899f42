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
  if (pending.empty()) return;
  // A console that shows nothing, or cannot be written to, loses only its prompts.
  if (!sink.nowhere()) write_all(sink, pending);
  pending.clear();
}

}  // namespace textio
