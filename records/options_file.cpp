/*
 * Takes records piece by piece and brings them to a named file in the way the opening call chose:
 * over the old contents, into a new file beside it, on from the bytes already there, or nowhere.
 * write() shows a piece to the watches first, and then the chosen way compares, drops, refuses or
 * writes it. end_record() must follow each record, since cutting old contents and appending to a
 * continued file both wait for a record's end. A file opened beside belongs to beside_, and fd_
 * only borrows its descriptor until replace_named() or abandon().
 */
#include "records/options_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/last_words.h"
#include "text/stop.h"

namespace textio {

namespace {
std::string system_text(int error_number) { return std::strerror(error_number); }

}  // namespace

OptionsFile::~OptionsFile() {
  // While beside_ is active the descriptor is its own to close; closing it here too could hit a
  // number the system has given out again.
  if (fd_ >= 0 && !beside_.active()) ::close(fd_);
}

void OptionsFile::open_beside(std::string_view name) {
  name_.assign(name);
  if (const std::optional<ReplaceFailure> failed = beside_.begin(name)) {
    // A file that may not be written is only noted here; the stop comes from write(), when there
    // is a record to write.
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
  // pread() leaves the file position alone, and a short read is compared as far as it goes. A file
  // that ends before bytes do gives 0, which counts as a difference.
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
  // c_str() would end the name at the zero byte, and another file than the one named would be
  // opened.
  if (name_.find('\0') != std::string::npos) {
    errno = EINVAL;
    return false;
  }
  int fd = ::open(name_.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // The second open() overwrites errno, but the caller should hear why the file could not be
    // opened for writing.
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
  Continuation& c = continued_.emplace();
  if (hold) {
    /// Read into room for the whole file at once: never a copy as it grows.
    if (S_ISREG(st.st_mode) && st.st_size > 0)
      c.held.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) break;
      c.held.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // Taken after any reading: past_continued() compares the file's size and time with this state
  // before it appends.
  if (::fstat(fd_, &c.stat) != 0) return false;
  c.size = hold ? c.held.size() : static_cast<std::size_t>(c.stat.st_size);
  c.unheld = !hold;
  return true;
}

const std::string& OptionsFile::continued() const {
  static const std::string kNone;
  return continued_ ? continued_->held : kNone;
}

bool OptionsFile::past_continued(std::string_view bytes) {
  Continuation& c = *continued_;
  // The checks below are made once, at the change from comparing to appending.
  if (c.appending) return true;
  if (c.compared < c.size) {
    /// A record that runs on past the file's end, or differs from it, is
    /// not the file's.
    if (bytes.size() > c.size - c.compared) throw Differs{};
    if (c.unheld ? !same_in_file(c.compared, bytes)
                 : c.held.compare(c.compared, bytes.size(), bytes) != 0)
      throw Differs{};
    // With 100 bytes in the file and 90 compared, a piece of 10 brings compared to 100 and is not
    // written. The next piece may be appended only if end_record() came in between.
    c.compared += bytes.size();
    c.at_record_start = false;
    return false;
  }
  // The file's bytes ran out inside this record, so its last line is only the beginning of what
  // the run writes.
  if (!c.at_record_start) throw Differs{};
  /// The file must still be the one read: another program that wrote to it
  /// or put another file in its place meanwhile would lose its bytes.
  struct stat now{}, named{};
  const auto same_time = [](const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
  };
  // The descriptor still shows the file that was read even after the name has gone to another one,
  // so device and inode are compared through both.
  if (::fstat(fd_, &now) != 0 || ::stat(name_.c_str(), &named) != 0 ||
      now.st_dev != named.st_dev || now.st_ino != named.st_ino ||
      now.st_size != c.stat.st_size || !same_time(now.st_mtim, c.stat.st_mtim))
    stop_on_options_file(Cause::cannot_write,
                         "Cannot write to file '" + name_ + "': it changed since it was read");
  // Reading left the position at the end of the bytes held, but an unheld file is read with
  // pread(), which never moved it; the seek serves both.
  if (::lseek(fd_, static_cast<off_t>(c.size), SEEK_SET) < 0)
    stop_on_options_file(Cause::cannot_write,
                         "Cannot write to file '" + name_ + "': " + system_text(errno));
  c.appending = true;
  return true;
}

void OptionsFile::open_discarding(std::string_view name) {
  name_.assign(name);
  discarding_ = true;
}

void OptionsFile::replace_named() {
  if (!beside_.active()) return close();
  // Forgotten before the commit, so that neither close() nor the destructor closes a descriptor
  // that belongs to beside_.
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
      // A file may allow writing and yet not reading, and writing is all that is needed here.
      fd = ::open(name_.c_str(), O_WRONLY | O_CLOEXEC);
    }
  }
  if (fd < 0) stop_on_options_file(Cause::cannot_open, "Cannot open file '" + name_ + "': " + system_text(first_error));
  fd_ = fd;
  struct stat st{};
  // Only a regular file has old contents to cut; a pipe or a terminal is written as it is.
  cut_pending_ = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

void OptionsFile::write(std::string_view bytes) {
  for (ByteWatch* w : watches_) w->bytes(bytes);
  if (continued_ && !past_continued(bytes)) return;
  if (discarding_) return;
  // Asked after the comparison above, so a continued file open for reading only may still be
  // matched, and only a record going past its end stops the run.
  if (read_only_) stop_on_options_file(Cause::read_only, "Cannot write to file opened for READ");
  // The system may take fewer bytes than it is given, so the rest is offered again; written_
  // counts what it took.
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
  if (continued_) continued_->at_record_start = true;
  for (ByteWatch* w : watches_) w->record_end();
  if (discarding_) return;
  if (!armed_) {
    /// From now on, a run ended by a signal has records to go on from.
    armed_ = true;
    arm_last_words(name_);
  }
  // If an old file has 500 bytes and the first record 13, the record overwrites the first 13 and
  // the file is then cut to 13. Until then the old bytes past the record still stand.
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
  // Cleared before the call, so that a close that fails is not tried again by the destructor.
  fd_ = -1;
  if (::close(fd) != 0)
    stop_on_options_file(Cause::cannot_close, "Cannot close file '" + name_ + "': " + system_text(errno));
}

}  // namespace textio
