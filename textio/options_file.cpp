/*
 * Writes records straight to a file descriptor and ends the run through stop_on_options_file when
 * the system refuses. The count of bytes that write keeps tells end_record where the old contents
 * have to be cut, so open comes first and end_record follows the pieces of a record.
 */
#include "textio/options_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "textio/stop.h"

namespace textio {

namespace {
std::string system_text(int error_number) { return std::strerror(error_number); }
}  // namespace

OptionsFile::~OptionsFile() {
  if (fd_ >= 0) ::close(fd_);
}

void OptionsFile::open(std::string_view name) {
  name_.assign(name);
  // The system call would end the name at a zero byte and open a different file.
  if (name_.find('\0') != std::string::npos)
    stop_on_options_file(Cause::cannot_open, "Cannot open file '" + name_ + "': " + system_text(EINVAL));
  // Created with mode 0666 less the umask; an existing file is not emptied.
  int fd = ::open(name_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // The further attempts below overwrite errno; the message gives the reason the first one failed.
  const int first_error = errno;
  if (fd < 0 && (first_error == EACCES || first_error == EROFS || first_error == EPERM)) {
    fd = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      read_only_ = true;
    } else {
      fd = ::open(name_.c_str(), O_WRONLY | O_CLOEXEC);
    }
  }
  if (fd < 0) stop_on_options_file(Cause::cannot_open, "Cannot open file '" + name_ + "': " + system_text(first_error));
  fd_ = fd;
  struct stat st{};
  // Only a regular file is marked for cutting, since a terminal or pipe has no length to set.
  cut_pending_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

void OptionsFile::write(std::string_view bytes) {
  if (read_only_) stop_on_options_file(Cause::read_only, "Cannot write to file opened for READ");
  // The system may take only part of the bytes, so the rest is offered again.
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      stop_on_options_file(Cause::cannot_write, "Cannot write to file '" + name_ + "': " + system_text(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    written_ += static_cast<std::size_t>(n);
  }
}

void OptionsFile::end_record() {
  // Only the first record cuts: with 100 old bytes and a first record of 30, the file shrinks to
  // 30.
  if (!cut_pending_) return;
  cut_pending_ = false;
  // The old contents of an existing file end after this run's first record.
  if (::ftruncate(fd_, static_cast<off_t>(written_)) != 0)
    stop_on_options_file(Cause::cannot_write, "Cannot write to file '" + name_ + "': " + system_text(errno));
}

void OptionsFile::close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // Cleared before the close, so the destructor does not close the same descriptor again.
  fd_ = -1;
  if (::close(fd) != 0)
    stop_on_options_file(Cause::cannot_close, "Cannot close file '" + name_ + "': " + system_text(errno));
}

}  // namespace textio
