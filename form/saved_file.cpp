/*
 * Records how an options file stands before a save: its full path, an open descriptor and a stamp.
 * A name that cannot be opened as a regular file still gets a path, but no descriptor or stamp.
 */
#include "form/saved_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace app {

namespace {

std::string full_path(std::string_view name) {
  std::string n(name);
  /// The folder resolved (a file not yet there has no path of its own).
  const std::size_t slash = n.rfind('/');
  std::string folder = slash == std::string::npos ? "." : n.substr(0, slash);
  // For "/x" the part before the slash is empty, which means the root; the result is "/x" again.
  if (folder.empty()) folder = "/";
  const std::string base = slash == std::string::npos ? n : n.substr(slash + 1);
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr),
                                                         &std::free);
  // An unresolvable folder leaves the name as given, possibly relative.
  if (!real) return n;
  std::string path = real.get();
  if (path.back() != '/') path += '/';
  return path + base;
}

FileStamp stamp_from(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

}  // namespace

std::optional<FileStamp> stamp_of(std::string_view name) {
  struct stat st{};
  if (::stat(std::string(name).c_str(), &st) != 0) return std::nullopt;
  return stamp_from(st);
}

SavedFile::SavedFile(std::string_view name) : path_(full_path(name)) {
  const std::string n(name);
  // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO, which the S_ISREG
  // test then drops.
  fd_ = ::open(n.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  struct stat st{};
  if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd_);
    fd_ = -1;
  }
  if (fd_ >= 0) {
    place_ = {fd_, nullptr, 0, static_cast<std::size_t>(st.st_size)};
    stamp_ = stamp_from(st);
  }
}

SavedFile::~SavedFile() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace app
