#include "records/options_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/last_words.h"
#include "records/placed_list.h"
#include "text/stop.h"

namespace textio {

namespace {
std::string system_text(int error_number) { return std::strerror(error_number); }

}  // namespace

OptionsFile::~OptionsFile() {
  if (fd_ >= 0 && !beside_.active()) ::close(fd_);
}

void OptionsFile::open_beside(std::string_view name) {
  name_.assign(name);
  if (const std::optional<ReplaceFailure> failed = beside_.begin(name)) {
    if (failed->cause != Cause::read_only) stop_on_options_file(failed->cause, failed->message);
    read_only_ = true;
    return;
  }
  fd_ = beside_.fd();
}

bool OptionsFile::open_continuing(std::string_view name) { return open_continuing(name, true); }

bool OptionsFile::open_continuing_unheld(std::string_view name) {
  return open_continuing(name, false);
}

bool OptionsFile::same_in_file(std::size_t offset, std::string_view bytes) const {
  char buffer[1 << 16];
  while (!bytes.empty()) {
    const ssize_t n = ::pread(fd_, buffer, std::min(bytes.size(), sizeof buffer),
                              static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    const std::size_t got = static_cast<std::size_t>(n);
    if (std::memcmp(buffer, bytes.data(), got) != 0) return false;
    bytes.remove_prefix(got);
    offset += got;
  }
  return true;
}

bool OptionsFile::open_continuing(std::string_view name, bool hold) {
  name_.assign(name);
  if (name_.find('\0') != std::string::npos) {
    errno = EINVAL;
    return false;
  }
  int fd = ::open(name_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    const int first_error = errno;
    fd = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      errno = first_error;
      return false;
    }
    read_only_ = true;
  }
  if (fd < 0) return false;
  fd_ = fd;
  struct stat st{};
  if (::fstat(fd_, &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (!hold && !S_ISREG(st.st_mode)) hold = true;  // only a regular file is read again
  if (hold) {
    /// Read into room for the whole file at once: never a copy as it grows.
    if (S_ISREG(st.st_mode) && st.st_size > 0)
      continued_.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) break;
      continued_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  if (::fstat(fd_, &continued_stat_) != 0) return false;
  continued_size_ = hold ? continued_.size() : static_cast<std::size_t>(continued_stat_.st_size);
  continued_unheld_ = !hold;
  continuing_ = true;
  reference_ = continued_;
  reference_size_ = continued_.size();
  comparing_ = true;
  stop_at_difference_ = true;
  return true;
}

bool OptionsFile::past_continued(std::string_view bytes) {
  if (appending_) return true;
  if (compared_ < continued_size_) {
    /// A record that runs on past the file's end, or differs from it, is
    /// not the file's.
    if (bytes.size() > continued_size_ - compared_) throw Differs{};
    if (continued_unheld_) {
      if (!same_in_file(compared_, bytes)) throw Differs{};
      compared_ += bytes.size();
      at_record_start_ = false;
      return false;
    }
    observe(bytes);
    at_record_start_ = false;
    return false;
  }
  if (!at_record_start_) throw Differs{};
  /// The file must still be the one read: another program that wrote to it
  /// or put another file in its place meanwhile would lose its bytes.
  struct stat now{}, named{};
  const auto same_time = [](const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  if (::fstat(fd_, &now) != 0 || ::stat(name_.c_str(), &named) != 0 ||
      now.st_dev != named.st_dev || now.st_ino != named.st_ino ||
      now.st_size != continued_stat_.st_size ||
      !same_time(now.st_mtim, continued_stat_.st_mtim))
    stop_on_options_file(Cause::cannot_write,
                         "Cannot write to file '" + name_ + "': it changed since it was read");
  if (::lseek(fd_, static_cast<off_t>(continued_size_), SEEK_SET) < 0)
    stop_on_options_file(Cause::cannot_write,
                         "Cannot write to file '" + name_ + "': " + system_text(errno));
  appending_ = true;
  comparing_ = false;
  return true;
}

void OptionsFile::open_discarding(std::string_view name) {
  name_.assign(name);
  discarding_ = true;
}

void OptionsFile::replace_named() {
  if (!beside_.active()) return close();
  fd_ = -1;
  if (const std::optional<ReplaceFailure> failed = beside_.commit())
    stop_on_options_file(failed->cause, failed->message);
}

void OptionsFile::abandon() {
  if (beside_.active()) {
    fd_ = -1;
    beside_.abandon();
    return;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void OptionsFile::open(std::string_view name) {
  name_.assign(name);
  if (name_.find('\0') != std::string::npos)
    stop_on_options_file(Cause::cannot_open, "Cannot open file '" + name_ + "': " + system_text(EINVAL));
  // Created with mode 0666 less the umask; an existing file is not emptied.
  int fd = ::open(name_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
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
  cut_pending_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

void OptionsFile::observe(std::string_view bytes) {
  if (comparing_ && !differs_) {
    const std::size_t n = std::min(bytes.size(), reference_size_ - compared_);
    differs_ = placed_reference_
                   ? !same_bytes_at(reference_place_, compared_, bytes.substr(0, n))
                   : reference_.compare(compared_, n, bytes.substr(0, n)) != 0;
    compared_ += n;
    longer_ = longer_ || n < bytes.size();
    if (differs_ && stop_at_difference_) throw Differs{};
  }
}

void OptionsFile::list_begins(std::size_t length) {
  list_ = kNone;
  for (std::size_t i = 0; i < lists_.size(); ++i) {
    if (matched_[i] || lists_[i].length != length) continue;
    list_ = i;
    list_at_ = 0;
    list_same_ = true;
    return;
  }
}

void OptionsFile::write(std::string_view bytes) {
  if (list_ != kNone && list_same_) {
    const LineReader::Place& line = lists_[list_];
    const std::size_t n = std::min(bytes.size(), line.length - list_at_);
    list_same_ = same_bytes_at(line, list_at_, bytes.substr(0, n));
    list_at_ += n;
  }
  if (continuing_) {
    if (!past_continued(bytes)) return;
  } else {
    observe(bytes);
  }
  if (discarding_) return;
  if (read_only_) stop_on_options_file(Cause::read_only, "Cannot write to file opened for READ");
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
  ++records_;
  at_record_start_ = true;
  if (list_ != kNone) {
    if (list_same_ && list_at_ == lists_[list_].length) matched_[list_] = true;
    list_ = kNone;
  }
  if (discarding_) return;
  if (!armed_) {
    /// From now on, a run ended by a signal has records to go on from.
    armed_ = true;
    arm_last_words(name_);
  }
  if (!cut_pending_) return;
  cut_pending_ = false;
  // The old contents of an existing file end after this run's first record.
  if (::ftruncate(fd_, static_cast<off_t>(written_)) != 0)
    stop_on_options_file(Cause::cannot_write, "Cannot write to file '" + name_ + "': " + system_text(errno));
}

void OptionsFile::close() {
  if (fd_ < 0) return;
  if (beside_.active()) {
    fd_ = -1;  // the replacement holds the file until it is put in place
    return;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0)
    stop_on_options_file(Cause::cannot_close, "Cannot close file '" + name_ + "': " + system_text(errno));
}

}  // namespace textio
