#pragma once
/// The options file: opened once, every record handed to the system as it
/// is written (nothing held back in user space), closed once.

#include <cstddef>
#include <string>
#include <string_view>

namespace textio {

class OptionsFile {
 public:
  OptionsFile() = default;
  ~OptionsFile();
  OptionsFile(const OptionsFile&) = delete;
  OptionsFile& operator=(const OptionsFile&) = delete;

  /// Opens or creates the file. An existing file is not emptied: it is cut
  /// right after the first record. Read-only files open, and the first
  /// write stops the run. Stops when the file can be neither opened nor
  /// created.
  void open(std::string_view name);
  /// Writes bytes of a record; a record may be written in several pieces.
  void write(std::string_view bytes);
  /// Marks the end of a record (cuts an existing file after the first one).
  void end_record();
  /// Closes the file; stops the run when the system reports a failure.
  void close();
  const std::string& name() const { return name_; }

 private:
  int fd_ = -1;
  std::string name_;
  bool read_only_ = false;
  bool cut_pending_ = false;
  std::size_t written_ = 0;
};

}  // namespace textio
