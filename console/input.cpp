/*
 * Keeps the unread bytes in one buffer that more() refills through fetch(). Replayed text is
 * served first, then the line source if one is set, else memory or the descriptor. A fetch of 0
 * bytes means the end of the input.
 */
#include "console/input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <unistd.h>

#include "console/console.h"
#include "text/stop.h"

namespace textio {

namespace {
constexpr std::size_t kInitialBuffer = 64 * 1024;
}

Input::Input(int fd, Console* flush_first) : fd_(fd), flush_first_(flush_first) {}

// A chunk of 0 would make the first fetch return nothing and end the input at once, so it counts
// as 1.
Input::Input(std::string_view data, std::size_t chunk, Console* flush_first)
    : data_(data), chunk_(chunk == 0 ? 1 : chunk), flush_first_(flush_first) {}

Input::~Input() = default;

std::size_t Input::fetch(char* into, std::size_t room) {
  if (!replay_.empty()) {
    const std::size_t n = std::min(room, replay_.size());
    std::memcpy(into, replay_.data(), n);
    replay_.remove_prefix(n);
    return n;
  }
  if (source_ != nullptr) {
    // The source is asked again only when its last line is used up, since next_line() may
    // invalidate the bytes still held here.
    if (line_.empty()) line_ = source_->next_line();
    if (line_.empty()) return 0;
    const std::size_t n = std::min(room, line_.size());
    std::memcpy(into, line_.data(), n);
    line_.remove_prefix(n);
    return n;
  }
  if (fd_ < 0) {
    const std::size_t n = std::min({room, chunk_, data_.size()});
    if (n == 0) return 0;  // an empty input may have no bytes to point at
    std::memcpy(into, data_.data(), n);
    data_.remove_prefix(n);
    return n;
  }
  for (;;) {
    const ssize_t n = ::read(fd_, into, room);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return 0;  // an unreadable input ends like an empty one
  }
}

bool Input::more() {
  if (ended_) return false;
  if (flush_first_ != nullptr) flush_first_->flush();
  // Keep [pos_, end_): move it to the front, growing only when it fills
  // the whole buffer (one very long value).
  const std::size_t keep = static_cast<std::size_t>(end_ - pos_);
  // Read before the bytes move, while the last consumed one is still in front of pos_.
  if (pos_ != buf_.get()) begins_line_ = pos_[-1] == '\n';
  // The first call allocates 65536 bytes; a buffer full of unread bytes doubles to 131072. Either
  // way fetch gets room for at least one byte, as a read into no room would look like the end.
  if (!buf_ || keep == cap_) {
    const std::size_t cap = std::max(kInitialBuffer, cap_ * 2);
    std::unique_ptr<char[]> grown(new (std::nothrow) char[cap]);
    if (!grown) stop_out_of_memory(Cause::no_memory_for_input, ENOMEM);
    if (keep > 0) std::memcpy(grown.get(), pos_, keep);
    buf_ = std::move(grown);
    cap_ = cap;
  } else if (keep > 0 && pos_ != buf_.get()) {
    std::memmove(buf_.get(), pos_, keep);
  }
  pos_ = buf_.get();
  end_ = pos_ + keep;
  const std::size_t got = fetch(buf_.get() + keep, cap_ - keep);
  if (got == 0) {
    ended_ = true;
    return false;
  }
  end_ += got;
  return true;
}

}  // namespace textio
