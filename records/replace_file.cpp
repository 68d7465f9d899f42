#include "records/replace_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace textio {

namespace {

std::string system_text(int error_number) { return std::strerror(error_number); }

// -- hidden names, removed by the signals that end the process and at exit --

/// Few replacements are under way at once; a name is copied in before its
/// slot is marked used, so the handler reads only whole names.
constexpr int kSlots = 8;
constexpr std::size_t kNameBytes = PATH_MAX;
char slot_names[kSlots][kNameBytes];
volatile std::sig_atomic_t slot_used[kSlots] = {};
int slots_taken = 0;  ///< ordinary code only

/// The signals whose default action ends the process.
constexpr int kEnding[] = {SIGINT, SIGTERM,   SIGHUP,  SIGQUIT, SIGABRT, SIGALRM,
                           SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
constexpr std::size_t kEndingCount = std::size(kEnding);
struct sigaction our_action;
struct sigaction previous_actions[kEndingCount];
bool handled[kEndingCount];

/// Removes the hidden files, then lets the signal take the action it had
/// before ours: a handler installed earlier (the line editor's, which puts
/// the terminal back) still runs, and the default still ends the process.
extern "C" void on_ending_signal(int sig) {
  const int saved_errno = errno;
  remove_unfinished_files();
  std::size_t i = 0;
  while (i < kEndingCount && kEnding[i] != sig) ++i;
  if (i < kEndingCount) ::sigaction(sig, &previous_actions[i], nullptr);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, sig);
  ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  ::raise(sig);
  if (i < kEndingCount) ::sigaction(sig, &our_action, nullptr);
  errno = saved_errno;
}

void install_handlers() {
  static bool at_exit = false;
  if (!at_exit) at_exit = std::atexit(remove_unfinished_files) == 0;
  our_action = {};
  our_action.sa_handler = on_ending_signal;
  our_action.sa_flags = SA_RESTART;
  sigemptyset(&our_action.sa_mask);
  for (const int sig : kEnding) sigaddset(&our_action.sa_mask, sig);
  for (std::size_t i = 0; i < kEndingCount; ++i) {
    handled[i] = false;
    if (::sigaction(kEnding[i], nullptr, &previous_actions[i]) != 0) continue;
    // Ignored by whoever started us: the signal ends nothing, and stays so.
    if (!(previous_actions[i].sa_flags & SA_SIGINFO) && previous_actions[i].sa_handler == SIG_IGN)
      continue;
    handled[i] = ::sigaction(kEnding[i], &our_action, nullptr) == 0;
  }
}

void remove_handlers() {
  for (std::size_t i = 0; i < kEndingCount; ++i) {
    if (!handled[i]) continue;
    // A handler installed after ours is left in place.
    struct sigaction now{};
    if (::sigaction(kEnding[i], nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) &&
        now.sa_handler == on_ending_signal)
      ::sigaction(kEnding[i], &previous_actions[i], nullptr);
    handled[i] = false;
  }
}

/// Holds back the signals that end the process while a file system step
/// must not be cut in two; they arrive when it is done.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int sig : kEnding) sigaddset(&ending, sig);
    ::sigprocmask(SIG_BLOCK, &ending, &before_);
  }
  ~HeldSignals() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t before_;
};

/// With the signals held: the slot that now names path, or -1.
int register_name(const std::string& path) {
  if (path.size() + 1 > kNameBytes) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (slot_used[i] != 0) continue;
    std::memcpy(slot_names[i], path.c_str(), path.size() + 1);
    slot_used[i] = 1;
    if (slots_taken++ == 0) install_handlers();
    return i;
  }
  return -1;
}

/// With the signals held: frees slot, whose file is gone or renamed.
void forget_registered(int slot) {
  slot_used[slot] = 0;
  if (--slots_taken == 0) remove_handlers();
}

// -- names ----------------------------------------------------------------

/// The folder path is in, without a trailing slash.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// Follows the symbolic links that path's last part leads through, as
/// opening it would: path ends as the file they lead to (which need not
/// exist). 0, or the system's error.
int follow_links(std::string& path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(st.st_mode)) return 0;
    std::string to(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) >= to.size()) return ENAMETOOLONG;
    to.resize(static_cast<std::size_t>(n));
    if (to.empty()) return ENOENT;
    // A relative link is read from the folder the link is in.
    const std::size_t slash = path.rfind('/');
    path = to.front() == '/' || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
  }
  return ELOOP;
}

/// A hidden name beside target that nothing has yet.
std::string hidden_name(const std::string& folder, const std::string& target) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char random[6] = {};
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    static unsigned counter = 0;
    const unsigned seed = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter;
    for (std::size_t i = 0; i < sizeof random; ++i)
      random[i] = static_cast<unsigned char>(seed >> (4 * i));
  }
  std::string name = folder + "/." + base_of(target) + ".";
  for (const unsigned char r : random) name += kLetters[r % (sizeof kLetters - 1)];
  return name;
}

/// Gives the unnamed file of fd the name to: 0, or the system's error.
int link_unnamed(int fd, const std::string& to) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  const int first = errno;
  if (::linkat(fd, "", AT_FDCWD, to.c_str(), AT_EMPTY_PATH) == 0) return 0;
  return first;
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void remove_unfinished_files() {
  for (int i = 0; i < kSlots; ++i) {
    if (slot_used[i] == 0) continue;
    ::unlink(slot_names[i]);
    slot_used[i] = 0;
  }
}

Replacement::~Replacement() { abandon(); }

std::optional<ReplaceFailure> Replacement::begin(std::string_view name, NewFile how) {
  abandon();
  name_.assign(name);
  const auto cannot_open = [&](int error_number) {
    return ReplaceFailure{Cause::cannot_open,
                          "Cannot open file '" + name_ + "': " + system_text(error_number)};
  };
  const auto refused = [&](const std::string& why) {
    return ReplaceFailure{Cause::cannot_open, "Cannot replace file '" + name_ + "': " + why};
  };
  if (name_.empty()) return cannot_open(ENOENT);
  if (name_.find('\0') != std::string::npos) return cannot_open(EINVAL);
  std::string target = name_;
  if (const int e = follow_links(target); e != 0) return cannot_open(e);

  struct stat old{};
  existed_ = ::stat(target.c_str(), &old) == 0;
  if (!existed_ && errno != ENOENT) return cannot_open(errno);
  if (existed_) {
    if (S_ISDIR(old.st_mode)) return cannot_open(EISDIR);
    if (!S_ISREG(old.st_mode)) return refused("it is not a regular file");
    /// Refused as a run writing in place refuses it: a file this user may
    /// read but not write opens for reading, and its first record stops.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      const int e = errno;
      if ((e == EACCES || e == EROFS || e == EPERM) &&
          ::faccessat(AT_FDCWD, target.c_str(), R_OK, AT_EACCESS) == 0)
        return ReplaceFailure{Cause::read_only, "Cannot write to file opened for READ"};
      return cannot_open(e);
    }
    /// A new file in its place would part it from its other names, which
    /// would keep the old bytes.
    if (old.st_nlink > 1)
      return refused("it has " + std::to_string(old.st_nlink) +
                     " hard links, and the other names would keep the old contents");
  }

  const std::string folder = folder_of(target);
  const auto folder_refuses = [&](int error_number) {
    if (error_number != EACCES && error_number != EPERM && error_number != EROFS)
      return cannot_open(error_number);
    std::string shown = folder;
    if (char* real = ::realpath(folder.c_str(), nullptr); real != nullptr) {
      shown = real;
      std::free(real);
    }
    return refused("no file can be made in its folder '" + shown + "': " + system_text(error_number));
  };
  /// Without /proc an unnamed file could not be given a name unprivileged.
  const bool unnamed = how == NewFile::unnamed_where_possible && ::access("/proc/self/fd", X_OK) == 0;
  int fd = -1;
  if (unnamed) {
    fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    // File systems without unnamed files say so in one of these ways.
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
      return folder_refuses(errno);
  }
  if (fd < 0) {
    HeldSignals held;
    std::string path = folder + "/." + base_of(target) + ".XXXXXX";
    fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return folder_refuses(errno);
    slot_ = register_name(path);
    if (slot_ < 0) {
      ::unlink(path.c_str());
      ::close(fd);
      return cannot_open(path.size() + 1 > kNameBytes ? ENAMETOOLONG : EMFILE);
    }
  }
  fd_ = fd;
  target_ = std::move(target);
  folder_ = folder;

  mode_t mode = 0;
  if (existed_) {
    struct stat now{};
    if (::fstat(fd_, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
      // Only root gives a file away; a group of this user's own is kept too.
      if (::fchown(fd_, old.st_uid, old.st_gid) != 0 && errno == EPERM)
        (void)::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
    }
    mode = old.st_mode & 07777;
  } else if (slot_ >= 0) {
    mode = new_file_mode();  // mkostemp makes its file for the owner only
  }
  if ((existed_ || slot_ >= 0) && ::fchmod(fd_, mode) != 0) {
    const int e = errno;
    abandon();
    return refused("the new file cannot take its mode: " + system_text(e));
  }
  return std::nullopt;
}

std::optional<ReplaceFailure> Replacement::commit() {
  if (fd_ < 0) return std::nullopt;
  const auto cannot_write = [&](int error_number) {
    abandon();
    return ReplaceFailure{Cause::cannot_write,
                          "Cannot write to file '" + name_ + "': " + system_text(error_number)};
  };
  if (::fsync(fd_) != 0) return cannot_write(errno);
  {
    /// The old file gives way to the new one whole, or not at all.
    HeldSignals held;
    if (slot_ >= 0) {
      if (::rename(slot_names[slot_], target_.c_str()) != 0) return cannot_write(errno);
      forget_registered(slot_);
      slot_ = -1;
    } else {
      int e = existed_ ? EEXIST : link_unnamed(fd_, target_);
      if (e == EEXIST) {
        /// A name cannot be linked over: the new file gets a hidden one
        /// first, which the rename takes away.
        std::string hidden;
        for (int tries = 0; tries < 100 && e == EEXIST; ++tries) {
          hidden = hidden_name(folder_, target_);
          e = link_unnamed(fd_, hidden);
        }
        if (e == 0 && ::rename(hidden.c_str(), target_.c_str()) != 0) {
          e = errno;
          ::unlink(hidden.c_str());
        }
      }
      if (e != 0) return cannot_write(e);
    }
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0)
    return ReplaceFailure{Cause::cannot_close,
                          "Cannot close file '" + name_ + "': " + system_text(errno)};
  /// The rename is on disk only once the folder is; some file systems
  /// cannot flush a folder, and say so with EINVAL.
  const int folder_fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    const int synced = ::fsync(folder_fd);
    const int e = errno;
    ::close(folder_fd);
    if (synced != 0 && e != EINVAL)
      return ReplaceFailure{Cause::cannot_write,
                            "Cannot write to file '" + name_ + "': " + system_text(e)};
  }
  return std::nullopt;
}

void Replacement::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (slot_ >= 0) {
    HeldSignals held;
    ::unlink(slot_names[slot_]);
    forget_registered(slot_);
    slot_ = -1;
  }
}

}  // namespace textio
