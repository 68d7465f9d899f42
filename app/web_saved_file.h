#pragma once
/// The options file a save from the form writes, as it stands before the
/// save: held open so that the bytes written can be compared with it (a
/// save of what it already holds writes nothing and asks nothing), and
/// named by its full path, as the page and the terminal say it.

#include <string>
#include <string_view>

#include "textio/record_reader.h"

namespace app {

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

 private:
  int fd_ = -1;
  textio::LineReader::Place place_;
  std::string path_;
};

}  // namespace app
