#include "explainer/held_output.h"

#include <sys/sendfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace app {

namespace {
constexpr std::size_t kSendPiece = std::size_t{64} << 10;
}

std::string temporary_folder() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

HeldOutput::~HeldOutput() {
  if (spill_ != nullptr) std::fclose(spill_);
}

void HeldOutput::fail(const char* what) const {
  throw HoldFailed{std::string("cannot ") + what + " a temporary file in " + folder_ + ": " +
                   std::strerror(errno)};
}

void HeldOutput::write(std::string_view s) {
  size_ += s.size();
  if (spill_ == nullptr) {
    if (memory_.size() + s.size() <= limit_) {
      // Taken once at the limit: growing by doubling would touch twice the
      // memory, each new page a fault. Pages never written are never taken.
      if (memory_.capacity() < memory_.size() + s.size()) memory_.reserve(limit_);
      memory_.append(s);
      return;
    }
    // Unnamed: the file goes away with the process, however it ends.
    std::string path = folder_ + "/trishear-options-explain.XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) fail("make");
    ::unlink(path.c_str());
    spill_ = ::fdopen(fd, "w+");
    if (spill_ == nullptr) {
      const int saved = errno;
      ::close(fd);
      errno = saved;
      fail("make");
    }
    // What memory held goes first; it is not grown past the limit.
    if (std::fwrite(memory_.data(), 1, memory_.size(), spill_) != memory_.size()) fail("write");
    std::string().swap(memory_);
  }
  if (std::fwrite(s.data(), 1, s.size(), spill_) != s.size()) fail("write");
}

bool HeldOutput::send(const textio::Sink& sink) {
  return send([&sink](std::string_view s) { return textio::write_all(sink, s); });
}

int HeldOutput::rewound_descriptor() {
  if (spill_ == nullptr) return -1;
  if (std::fflush(spill_) != 0) fail("write");
  std::rewind(spill_);
  return ::fileno(spill_);
}

bool HeldOutput::send(const std::function<bool(std::string_view)>& put) {
  if (spill_ == nullptr) return put(memory_);
  if (std::fflush(spill_) != 0) fail("write");
  std::rewind(spill_);
  char buf[64 * 1024];
  for (;;) {
    const std::size_t n = std::fread(buf, 1, sizeof buf, spill_);
    if (n > 0 && !put(std::string_view(buf, n))) return false;
    if (n < sizeof buf) {
      if (std::ferror(spill_) != 0) fail("read back");
      return true;
    }
  }
}

bool HeldOutput::send(std::size_t from, std::size_t to,
                      const std::function<bool(std::string_view)>& put) {
  if (to <= from) return true;
  if (spill_ == nullptr) return put(std::string_view(memory_).substr(from, to - from));
  if (std::fflush(spill_) != 0) fail("write");
  // Read where it stands, leaving the file's own position for later writes;
  // in pieces the caches keep (a larger buffer costs a page fault for each
  // 4 KiB it takes, and saves little in reads).
  std::string buf(std::min<std::size_t>(to - from, kSendPiece), '\0');
  while (from < to) {
    const std::size_t want = std::min(buf.size(), to - from);
    const ssize_t n = ::pread(::fileno(spill_), buf.data(), want, static_cast<off_t>(from));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      fail("read back");
    }
    if (!put(std::string_view(buf.data(), static_cast<std::size_t>(n)))) return false;
    from += static_cast<std::size_t>(n);
  }
  return true;
}

bool HeldOutput::send(std::size_t from, std::size_t to, int fd,
                      const std::function<bool(std::string_view)>& put) {
  if (spill_ != nullptr && fd >= 0 && from < to) {
    if (std::fflush(spill_) != 0) fail("write");
    auto at = static_cast<off_t>(from);
    while (static_cast<std::size_t>(at) < to) {
      const ssize_t n = ::sendfile(fd, ::fileno(spill_), &at, to - static_cast<std::size_t>(at));
      if (n < 0 && errno == EINTR) continue;
      // Refused (an output sendfile cannot write to, or a fault of the
      // output): the rest the plain way, which reports such a fault.
      if (n <= 0) break;
    }
    from = static_cast<std::size_t>(at);
  }
  return send(from, to, put);
}

bool grow_piece(std::string& piece, std::size_t used, std::size_t n) {
  if (used + n <= piece.size()) return true;
  constexpr std::size_t kPiece = std::size_t{64} << 10;
  if (piece.size() >= kPiece) return false;
  piece.resize(std::min(kPiece, std::max({piece.size() * 2, used + n, std::size_t{4096}})));
  return used + n <= piece.size();
}

}  // namespace app
