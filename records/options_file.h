#pragma once
/// The options file: opened once, every record handed to the system as it
/// is written (nothing held back in user space), closed once.

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_reader.h"
#include "records/replace_file.h"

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
  /// happens to this run (Replacement). A file this user may not write opens
  /// read-only, as open() does; any other refusal stops the run.
  void open_beside(std::string_view name);
  /// Continues the file in place. It is opened for writing before anything
  /// else (read-only when the system allows no more: read_only() then says
  /// so, and nothing may be continued) and its bytes are read
  /// (continued()). Records are compared with those bytes and not written
  /// while they match, a difference throwing Differs; from their end, at a
  /// record's start, records are appended, once the file is seen to be the
  /// one that was read. So the file holds, at every moment, every record
  /// the run has written, as a plain run's does. False, with errno, when
  /// the file cannot be opened or read.
  bool open_continuing(std::string_view name);
  /// The same without holding the file's bytes: records are compared with
  /// the file itself, read again where they stand, and continued() stays
  /// empty (the caller reads the file itself).
  bool open_continuing_unheld(std::string_view name);
  /// The bytes of the file being continued, as read.
  const std::string& continued() const { return continued_; }
  /// Whether continued() holds the file's bytes (else it is read again).
  bool continued_held() const { return !continued_unheld_; }
  /// The descriptor of the file opened, -1 when none is.
  int descriptor() const { return fd_; }
  /// The file could be opened for reading only.
  bool read_only() const { return read_only_; }
  /// Takes every record and keeps none: a trial of answers.
  void open_discarding(std::string_view name);
  /// Puts the file opened beside in the named one's place; stops the run
  /// when the system refuses.
  void replace_named();
  /// Removes the file opened beside, leaving the named one as it was.
  void abandon();
  /// Whether a record reached the file (a discarding file counts none); a
  /// file continued counts its own records once every one of them has been
  /// written again.
  bool written() const {
    return written_ > 0 || (continuing_ && continued_size_ > 0 && compared_ == continued_size_);
  }
  /// How many records were written: the line number of the last one.
  std::size_t records() const { return records_; }
  /// Whether a record's text is needed: not by a trial that neither writes
  /// nor compares its bytes.
  bool text_needed() const { return !discarding_ || comparing_; }
  /// Writes bytes of a record; a record may be written in several pieces.
  void write(std::string_view bytes);
  /// Marks the end of a record (cuts an existing file after the first one).
  void end_record();
  /// Closes the file; stops the run when the system reports a failure. A
  /// file opened beside stays for replace_named() or abandon().
  void close();
  const std::string& name() const { return name_; }

  /// Every byte of the records is compared with reference too; with
  /// stop_at_difference a byte that differs from the one at its place in
  /// reference throws Differs (bytes past its end are not compared).
  void compare_with(std::string_view reference, bool stop_at_difference = false) {
    reference_ = reference;
    reference_size_ = reference.size();
    placed_reference_ = false;
    comparing_ = true;
    stop_at_difference_ = stop_at_difference;
  }
  /// The same with a file's bytes where they stand (its whole length),
  /// read again as they are compared rather than held.
  void compare_with(const LineReader::Place& file) {
    reference_ = {};
    reference_place_ = file;
    reference_size_ = file.length;
    placed_reference_ = true;
    comparing_ = true;
    stop_at_difference_ = false;
  }
  /// Lines of real lists (their places, without their line ends) to find
  /// written again: each real list record written is compared with the
  /// first of them of its length not yet matched.
  void match_lists(std::span<const LineReader::Place> lines) {
    lists_.assign(lines.begin(), lines.end());
    matched_.assign(lines.size(), false);
  }
  /// Every line given to match_lists was written again, byte for byte.
  bool lists_matched() const {
    return std::find(matched_.begin(), matched_.end(), false) == matched_.end();
  }
  /// A real list record of length bytes (its line end aside) follows.
  void list_begins(std::size_t length);
  /// Since compare_with: exactly the reference's bytes were written.
  bool same_as_reference() const {
    return !differs_ && !longer_ && compared_ == reference_size_;
  }

 private:
  int fd_ = -1;
  std::string name_;
  bool read_only_ = false;
  bool discarding_ = false;
  bool armed_ = false;  ///< the last words name this file
  Replacement beside_;  ///< the new file while it is written beside name_
  bool cut_pending_ = false;
  std::size_t written_ = 0;
  std::size_t records_ = 0;
  bool comparing_ = false;
  bool stop_at_difference_ = false;
  std::string_view reference_;
  std::size_t reference_size_ = 0;
  LineReader::Place reference_place_;
  bool placed_reference_ = false;  ///< compared with reference_place_, not reference_
  std::size_t compared_ = 0;  ///< bytes written within the reference's length
  bool differs_ = false;
  bool longer_ = false;  ///< bytes were written past the reference's end
  std::vector<LineReader::Place> lists_;
  std::vector<bool> matched_;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t list_ = kNone;  ///< the line the list being written is compared with
  std::size_t list_at_ = 0;   ///< bytes of it compared
  bool list_same_ = false;

  /// Compares bytes, as compare_with asks.
  void observe(std::string_view bytes);
  /// While continuing: false when bytes are the file's own, compared and
  /// not written; true when they go to its end.
  bool past_continued(std::string_view bytes);

  bool continuing_ = false;
  bool appending_ = false;
  bool at_record_start_ = true;
  std::string continued_;
  std::size_t continued_size_ = 0;  ///< bytes of the file being continued
  bool continued_unheld_ = false;   ///< compared with the file itself, not continued_
  struct stat continued_stat_{};
  bool open_continuing(std::string_view name, bool hold);
  /// Whether bytes are the file's own at offset (an unheld file continued).
  bool same_in_file(std::size_t offset, std::string_view bytes) const;
};

/// Bytes written differ from the reference that compare_with gave.
struct Differs {};

}  // namespace textio
