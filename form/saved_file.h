#pragma once
/// The options file a save from the form writes, as it stands before the
/// save: held open so that the bytes written can be compared with it (a
/// save of what it already holds writes nothing and asks nothing), and
/// named by its full path, as the page and the terminal say it.

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "records/record_reader.h"

namespace app {

/// A file as it stands: which file it is and when it last changed. A file
/// the form wrote that still has its stamp is the form's own, written over
/// again without asking; one changed since (another program wrote it) is
/// asked about again.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  bool operator==(const FileStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
  }
};
std::optional<FileStamp> stamp_of(std::string_view name);

class SavedFile {
 public:
  /// name: the options file's name, relative to the current folder.
  explicit SavedFile(std::string_view name);
  ~SavedFile();
  SavedFile(const SavedFile&) = delete;
  SavedFile& operator=(const SavedFile&) = delete;

  /// The whole file where it stands, to compare a run's bytes with; null
  /// when no regular file of that name can be read.
  const textio::LineReader::Place* before() const { return fd_ >= 0 ? &place_ : nullptr; }
  /// The name from the root: the current folder's path before a relative
  /// name, the folders of the path resolved where they exist.
  const std::string& path() const { return path_; }
  /// The stamp of the file as it stood; none when there was no file.
  const std::optional<FileStamp>& stamp() const { return stamp_; }

 private:
  int fd_ = -1;
  textio::LineReader::Place place_;
  std::string path_;
  std::optional<FileStamp> stamp_;
};

}  // namespace app
