#pragma once
/// Reading an options file back: its lines one by one, and each line taken
/// as one record kind with exactly the layout the writers in records.h give
/// it. A parser accepts a line only when writing the values it read gives
/// the same bytes again, so whatever it lets through the wizard could have
/// written; what it refuses comes back as a short account of what stands
/// there, for a message.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "textio/name.h"

namespace textio {

enum class Record { key, int32, int64, real, real_list, int_list, name, empty };

/// "integer record", "real list record", ...
std::string_view record_name(Record kind);

/// The lines of a file, read forward in one pass. A line is held whole, so
/// memory follows the longest line; the bytes are fetched 64 KiB at a time.
class LineReader {
 public:
  /// How the current line ends.
  enum class End { crlf, lf, none };

  /// Reads a file descriptor to its end (the caller keeps it open).
  explicit LineReader(int fd);
  /// Reads bytes held in memory (tests, fuzzing); nothing is copied.
  explicit LineReader(std::string_view bytes);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// Moves to the next line; false when the file has no more. A failed read
  /// of the file also ends it, with error() set.
  bool next();
  /// The current line without its line end (CR LF, or LF alone).
  std::string_view text() const { return text_; }
  End end() const { return end_; }
  /// Counted from 1; 0 before the first line.
  std::size_t number() const { return number_; }
  /// The system's error number of a failed read, else 0.
  int error() const { return error_; }

 private:
  bool fill();

  int fd_ = -1;
  std::unique_ptr<char[]> buf_;
  std::size_t cap_ = 0;
  const char* pos_ = nullptr;  ///< first byte not yet handed out
  const char* end_of_data_ = nullptr;
  bool eof_ = false;
  std::string_view text_;
  End end_ = End::none;
  std::size_t number_ = 0;
  int error_ = 0;
};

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

/// A line as a message shows it: in double quotes, control and non-ASCII
/// bytes as \xNN, cut after 40 characters with its length said.
std::string shown_line(std::string_view line);

}  // namespace textio
