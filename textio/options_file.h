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
  /// Writes to a new file beside name, which replace_named() later puts in
  /// its place in one step: name keeps its old bytes until then, whatever
  /// happens to this run. The new file takes name's permission bits.
  void open_beside(std::string_view name);
  /// Takes every record and keeps none: a trial of answers.
  void open_discarding(std::string_view name);
  /// Closes the file opened beside and renames it over the file named;
  /// stops the run when the system refuses.
  void replace_named();
  /// Removes the file opened beside, leaving the named one as it was.
  void abandon();
  /// Whether a record reached the file (a discarding file counts none).
  bool written() const { return written_ > 0; }
  /// Whether the bytes of records go nowhere (a trial that neither copies
  /// nor compares them): a long record need not be formatted at all.
  bool keeps_nothing() const { return discarding_ && copy_ == nullptr && !comparing_; }
  /// Writes bytes of a record; a record may be written in several pieces.
  void write(std::string_view bytes);
  /// Marks the end of a record (cuts an existing file after the first one).
  void end_record();
  /// Closes the file; stops the run when the system reports a failure.
  void close();
  const std::string& name() const { return name_; }

  /// Every byte of the records written, or discarded, is also appended to
  /// into: what a run writes, to compare another run with.
  void copy_to(std::string* into) { copy_ = into; }
  /// Every byte of the records is compared with reference too; with
  /// stop_at_difference a byte that differs from the one at its place in
  /// reference throws Differs (bytes past its end are not compared).
  void compare_with(std::string_view reference, bool stop_at_difference = false) {
    reference_ = reference;
    comparing_ = true;
    stop_at_difference_ = stop_at_difference;
  }
  /// Since compare_with: exactly the reference's bytes were written.
  bool same_as_reference() const {
    return !differs_ && !longer_ && compared_ == reference_.size();
  }

 private:
  int fd_ = -1;
  std::string name_;
  bool read_only_ = false;
  bool discarding_ = false;
  bool armed_ = false;  ///< the last words name this file
  std::string beside_;  ///< the new file while it is written beside name_
  bool cut_pending_ = false;
  std::size_t written_ = 0;
  std::string* copy_ = nullptr;
  bool comparing_ = false;
  bool stop_at_difference_ = false;
  std::string_view reference_;
  std::size_t compared_ = 0;  ///< bytes written within the reference's length
  bool differs_ = false;
  bool longer_ = false;  ///< bytes were written past the reference's end
};

/// Bytes written differ from the reference that compare_with gave.
struct Differs {};

}  // namespace textio
