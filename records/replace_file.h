#pragma once
/// A whole file replaced in one step, as a careful editor saves one: the
/// new bytes go to a file of their own in the old one's folder, which takes
/// the old one's place only once complete and on disk. Until then the old
/// file keeps every byte, whatever ends the process, and nothing is left
/// beside it.

#include <optional>
#include <string>
#include <string_view>

#include "text/stop.h"

namespace textio {

/// Why a replacement cannot begin or end; the message is the whole line
/// a person reads (it never names the new file, which they did not choose).
struct ReplaceFailure {
  Cause cause = Cause::cannot_open;
  std::string message;
};

/// How the new file is made: without a name where the file system can
/// (nothing to remove, whatever ends the process), else under a hidden name
/// that is removed on every way out. Tests ask for the name.
enum class NewFile { unnamed_where_possible, named };

class Replacement {
 public:
  Replacement() = default;
  /// Abandons a replacement neither committed nor abandoned.
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  /// Makes the new file that is to replace name, which may be missing (a
  /// new file is then made). A symbolic link is followed to the file it
  /// ends at, which is the one replaced; the link stays. The new file takes
  /// the old one's mode, and its owner and group where this user may give
  /// them. Refused, with nothing made: a file this user may not write
  /// (Cause::read_only, as a run writing in place is refused), one with
  /// other hard links (they would keep the old bytes), anything but a
  /// regular file, a folder this user may not make files in.
  std::optional<ReplaceFailure> begin(std::string_view name,
                                      NewFile how = NewFile::unnamed_where_possible);
  /// Where the new bytes are written; -1 when no replacement is under way.
  int fd() const { return fd_; }
  bool active() const { return fd_ >= 0; }
  /// The file that is replaced: name with its links followed.
  const std::string& target() const { return target_; }
  /// Flushes the new file, puts it in the target's place and flushes the
  /// folder. On a failure the old file stays and the new one is gone.
  std::optional<ReplaceFailure> commit();
  /// Drops the new file; the old one stays as it was.
  void abandon();

 private:
  int fd_ = -1;
  std::string name_;    ///< as the caller gave it, for messages
  std::string target_;  ///< the file replaced
  std::string folder_;  ///< the target's folder
  bool existed_ = false;
  int slot_ = -1;  ///< the registered hidden name of a named new file, or -1
};

/// Removes the hidden new files of the replacements under way. Safe in a
/// signal handler; each is also removed by the signals that end the process
/// and at exit.
void remove_unfinished_files();

}  // namespace textio
