#pragma once
/// Reading an options file back: its lines one by one, and each line taken
/// as one record kind with exactly the layout the writers in records.h give
/// it. A parser accepts a line only when writing the values it read gives
/// the same bytes again, so whatever it lets through the wizard could have
/// written; what it refuses comes back as a short account of what stands
/// there, for a message.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "text/array.h"
#include "text/name.h"

namespace textio {

enum class Record { key, int32, int64, real, real_list, int_list, name, empty };

/// "integer record", "real list record", ...
std::string_view record_name(Record kind);

/// The lines of a file, read forward in one pass, 64 KiB at a time. A line
/// is held whole up to 256 KiB; a longer one (a long list) is handed on in
/// pieces, so memory stays small whatever the file holds.
class LineReader {
 public:
  /// How the current line ends.
  enum class End { crlf, lf, none };

  /// A line is held whole up to this many bytes.
  static constexpr std::size_t kHold = 256 * 1024;
  /// A file is read this many bytes at a time.
  static constexpr std::size_t kReadSize = 64 * 1024;

  /// Reads a file descriptor to its end (the caller keeps it open). Sizes
  /// below the defaults serve fuzzing, which so reaches lines read in pieces
  /// with short inputs. hold is taken as 128 at the least: every record but
  /// a list is shorter (a real record of four values, 104), so only lists
  /// need reading in pieces, and a message's 40 bytes of a line are held.
  explicit LineReader(int fd, std::size_t hold = kHold, std::size_t read_size = kReadSize);
  /// Reads bytes held in memory (tests, fuzzing); nothing is copied, and
  /// every line is held whole.
  explicit LineReader(std::string_view bytes);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// Moves to the next line, skipping what is left of the current one;
  /// false when the file has no more. A failed read of the file also ends
  /// it, with error() set.
  bool next();
  /// Whether text() is the whole line and end() tells how it ends.
  bool whole() const { return whole_; }
  /// The current line without its line end, or its beginning when it is not
  /// held whole. Valid until the next call of next(), piece() or finish().
  std::string_view text() const { return text_; }
  /// The next piece of a line not held whole, after text(); empty once the
  /// line has ended (end() then tells how).
  std::string_view piece();
  /// Reads the current line to its end; its whole length.
  std::size_t finish();
  End end() const { return end_; }
  /// Counted from 1; 0 before the first line.
  std::size_t number() const { return number_; }
  /// The system's error number of a failed read, else 0.
  int error() const { return error_; }
  /// At most how many bytes the current line has, from what the file's size
  /// says; 0 when the size is not known (a pipe).
  std::size_t line_bound() const { return line_bound_; }

  /// Where a line stands, so that its bytes can be read again later rather
  /// than held: a long list is answered from its own record.
  struct Place {
    int fd = -1;                    ///< a regular file to read at offset
    const char* memory = nullptr;   ///< or the bytes held in memory
    std::uint64_t offset = 0;       ///< its first byte
    std::size_t length = 0;         ///< its length, without the line end
  };
  /// Whether a line's bytes can be read again: a regular file, or memory.
  bool rereadable() const { return base_ != nullptr || file_size_ >= 0; }
  /// The current line's place; its length once it has been read to its end.
  Place place() const {
    return Place{base_ != nullptr ? -1 : fd_, base_, start_, length_};
  }

 private:
  struct Free {
    void operator()(char* p) const;
  };
  bool fill();

  int fd_ = -1;
  std::size_t hold_ = kHold;
  std::size_t read_size_ = kReadSize;
  std::unique_ptr<char, Free> buf_;
  std::size_t cap_ = 0;
  const char* pos_ = nullptr;  ///< first byte not yet handed out
  const char* end_of_data_ = nullptr;
  bool eof_ = false;
  std::string_view text_;
  End end_ = End::none;
  bool whole_ = true;
  bool ended_ = true;            ///< the current line has been read to its end
  std::size_t length_ = 0;       ///< bytes of the current line handed out so far
  std::size_t number_ = 0;
  int error_ = 0;
  long long file_size_ = -1;     ///< a regular file's size, else -1
  long long fetched_ = 0;        ///< bytes read from the file so far
  std::size_t line_bound_ = 0;
  const char* base_ = nullptr;   ///< the bytes read from memory
  std::uint64_t start_ = 0;      ///< offset of the current line's first byte
  /// Offset of the byte at p in the file or in memory.
  std::uint64_t offset_of(const char* p) const;
};

/// The fields of width positions of a list line read again from its place,
/// each without its blanks, one blank between: the values as they stand.
/// Appended to text; whenever text reaches piece bytes, full takes it (and
/// empties it). How many fields were appended: fewer than the line holds
/// when its bytes could not all be read again.
std::size_t list_fields_text(const LineReader::Place& at, std::size_t width, std::string& text,
                             std::size_t piece, const std::function<void(std::string&)>& full);

/// Each parser takes one line without its line end and returns an empty
/// string when the line is a record of its kind (the values filled in), or
/// what stands there instead, worded to follow "here stands".
std::string parse_key(std::string_view line, std::string_view keyword);
std::string parse_int(std::string_view line, std::int32_t& value);
std::string parse_long(std::string_view line, std::int64_t& value);
/// Exactly values.size() double fields (an empty line for none).
std::string parse_reals(std::string_view line, std::span<double> values);
/// Exactly values.size() integer fields (an empty line for none).
std::string parse_ints(std::string_view line, std::span<std::int32_t> values);
std::string parse_name(std::string_view line, Name& name);
std::string parse_empty(std::string_view line);

/// How many fields of width positions (25 for doubles, 11 for integers) a
/// list line holds, judged by its length alone; an empty string when the
/// length fits, else what stands there.
std::string list_length(std::string_view line, std::size_t width, std::size_t& count);

/// The current line of lines as a list of any length, whole or in pieces:
/// into gets its values. An empty string, or what stands there; the line
/// end is not judged here.
std::string read_real_list(LineReader& lines, Array<double>& into);
std::string read_int_list(LineReader& lines, Array<std::int32_t>& into);

/// Receives a list's values as they are read and checked, each with its
/// shortest text (text/answer_text.h real_text): the check of a field
/// makes that text, so whoever shows the values in it need not make it again.
class ShownValues {
 public:
  virtual ~ShownValues() = default;
  virtual void value(double v, std::string_view text) = 0;
};

/// How read_real_list may be asked to read a list besides.
struct RealListReading {
  /// Receives the values as the fields show them, without their blanks, one
  /// blank between: an answer line that reads back exactly these values.
  std::string* text = nullptr;
  /// Each field must be the number as the wizard writes it (17 significant
  /// digits, one form); false takes what std::from_chars reads, for a
  /// caller that checks the bytes another way (by writing them again).
  bool exact = true;
  /// Receives each value with its shortest text (exact reading only, and
  /// no text above).
  ShownValues* shown = nullptr;
};
std::string read_real_list(LineReader& lines, Array<double>& into, const RealListReading& how);

/// A line as a message shows it: in double quotes, control and non-ASCII
/// bytes as \xNN, cut after 40 characters with its length said.
std::string shown_line(std::string_view line);
/// The same for a line of length bytes of which only its beginning is held
/// (40 bytes at least): worded as the whole line would be.
std::string shown_line(std::string_view beginning, std::size_t length);

/// What the parser of a record of kind (of values values, for a real
/// record) says of a line judged by its length alone, from the line's
/// beginning and length; empty when the length fits. A line too long to be
/// held whole is worded so as it would be whole.
std::string unheld_line_problem(Record kind, std::string_view beginning, std::size_t length,
                                std::size_t values = 1);

}  // namespace textio
