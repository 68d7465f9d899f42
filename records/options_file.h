#pragma once
/// The options file: opened once, every record handed to the system as it
/// is written (nothing held back in user space), closed once.

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/byte_watch.h"
#include "records/replace_file.h"

namespace textio {

/// A file continued in place: its bytes as read (or its length, when it is
/// read again where it stands), how far the records written have matched
/// them, and whether they now go to its end.
struct Continuation {
  std::string held;
  bool unheld = false;  ///< compared with the file itself, not held
  std::size_t size = 0;
  struct stat stat{};
  std::size_t compared = 0;
  bool appending = false;
  bool at_record_start = true;
};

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
  const std::string& continued() const;
  /// Whether continued() holds the file's bytes (else it is read again).
  bool continued_held() const { return continued_ && !continued_->unheld; }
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
    return written_ > 0 ||
           (continued_ && continued_->size > 0 && continued_->compared == continued_->size);
  }
  /// How many records were written: the line number of the last one.
  std::size_t records() const { return records_; }
  /// Whether a record's text is needed: not by a trial that neither writes
  /// nor watches its bytes.
  bool text_needed() const { return !discarding_ || !watches_.empty(); }
  /// Writes bytes of a record; a record may be written in several pieces.
  void write(std::string_view bytes);
  /// Marks the end of a record (cuts an existing file after the first one).
  void end_record();
  /// Closes the file; stops the run when the system reports a failure. A
  /// file opened beside stays for replace_named() or abandon().
  void close();
  const std::string& name() const { return name_; }

  /// w sees every byte of the records from now on; it must outlive the
  /// walk.
  void watch(ByteWatch& w) { watches_.push_back(&w); }
  /// A real list record of length bytes (its line end aside) follows.
  void list_begins(std::size_t length) {
    for (ByteWatch* w : watches_) w->list_begins(length);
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
  std::vector<ByteWatch*> watches_;

  std::optional<Continuation> continued_;
  bool open_continuing(std::string_view name, bool hold);
  /// While continuing: false when bytes are the file's own, compared and
  /// not written; true when they go to its end.
  bool past_continued(std::string_view bytes);
  /// Whether bytes are the file's own at offset (an unheld file continued).
  bool same_in_file(std::size_t offset, std::string_view bytes) const;
};

/// Bytes written to a file continued differ from the bytes it held.
struct Differs {};

}  // namespace textio
