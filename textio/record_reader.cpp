/*
 * Splits an options file into lines and checks each line against the fixed-width layout of one
 * record kind. LineReader's next() looks for a line feed in the buffer and has fill() fetch more
 * until one turns up, then sets a view to be used before the following next(). The parsers check
 * the length of such a line first, then its leading blanks, then the fields. Numbers are converted
 * and written again with format_int or format_real, and pass only if both texts match. An empty
 * result means success; any other describes the line, mostly quoted by shown_line.
 */
#include "textio/record_reader.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

#include "textio/line.h"

namespace textio {

namespace {

// The starting size of the buffer, not a limit on a line: fill() doubles it for longer ones, to
// 128 KiB and so on.
constexpr std::size_t kReadChunk = 64 * 1024;

std::string characters(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " character" : " characters");
}

/// The line shown, with its length when the length is the trouble.
std::string wrong_length(std::string_view line, std::string_view what, std::size_t want) {
  if (line.empty()) return "an empty line, where " + std::string(what) + " has " + characters(want);
  return shown_line(line) + " (" + characters(line.size()) + "), where " + std::string(what) +
         " has " + characters(want);
}

std::string ordinal_value(std::size_t i, std::size_t of) {
  return of == 1 ? std::string() : " as value " + std::to_string(i + 1);
}

/// An integer field of width positions as the writers make it: the value,
/// or what stands there.
template <class Int>
std::string parse_int_field(std::string_view field, std::size_t width, Int& value) {
  std::size_t b = 0;
  while (b < field.size() && field[b] == ' ') ++b;
  const std::string_view digits = field.substr(b);
  // Read as 8 bytes even for a 4-byte target, so that 99999999999 can be reported as an integer
  // out of range.
  std::int64_t wide = 0;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), wide);
  // from_chars takes no plus sign and stops at a blank, so a left-aligned 7 fails here. Too many
  // digits do not: they are all consumed, and the overflow shows in ec, tested next.
  if (digits.empty() || r.ptr != digits.data() + digits.size())
    return shown_line(field) + ", which is no integer as the wizard writes one";
  if (r.ec == std::errc::result_out_of_range)
    return "the integer " + std::string(digits) + ", outside the 8-byte range";
  if (wide < std::numeric_limits<Int>::min() || wide > std::numeric_limits<Int>::max())
    return "the integer " + std::string(digits) + ", outside the 4-byte range";
  char canonical[24];
  // The spelling is judged by writing the value again: 00000000007 reads as 7 but comes back as
  // ten blanks and a 7, so it is refused. width must not exceed the size of canonical.
  format_int(wide, width, canonical);
  if (field != std::string_view(canonical, width))
    return shown_line(field) + ", where the wizard writes the integer " + std::to_string(wide) +
           " as " + shown_line(std::string_view(canonical, width));
  value = static_cast<Int>(wide);
  return {};
}

std::string parse_real_field(std::string_view field, double& value) {
  std::size_t b = 0;
  while (b < field.size() && field[b] == ' ') ++b;
  // Unlike an integer, a real may have blanks after it, so both ends are trimmed for the
  // conversion. Whether the blanks stood in the right places is left to the byte comparison below.
  std::size_t e = field.size();
  while (e > b && field[e - 1] == ' ') --e;
  double v = 0;
  const auto r = std::from_chars(field.data() + b, field.data() + e, v, std::chars_format::general);
  if (b == e || r.ec != std::errc{} || r.ptr != field.data() + e)
    return shown_line(field) + ", which is no number as the wizard writes one";
  char canonical[kRealWidth];
  format_real(v, canonical);
  // Comparing text rather than values also works for NaN. It reads kRealWidth bytes from field, so
  // the caller must pass a field of exactly that width.
  if (std::memcmp(canonical, field.data(), kRealWidth) != 0)
    return shown_line(field) + ", where the wizard writes that number as " +
           shown_line(std::string_view(canonical, kRealWidth));
  value = v;
  return {};
}

/// Fields of width positions, each after one blank, exactly values.size().
template <class T, class ParseField>
std::string parse_fields(std::string_view line, std::span<T> values, std::size_t width,
                         std::string_view what, ParseField parse_field) {
  // Two doubles of 25 positions need 2 * 26 = 52 characters. With the whole length settled first,
  // the loop can step through the fields without running past the line.
  const std::size_t want = values.size() * (width + 1);
  if (line.size() != want) {
    if (values.empty()) return shown_line(line) + ", where the wizard writes an empty line";
    return wrong_length(line, what, want);
  }
  const char* p = line.data();
  for (std::size_t i = 0; i < values.size(); ++i, p += width + 1) {
    if (*p != ' ')
      return shown_line(line) + ", without the blank before value " + std::to_string(i + 1);
    std::string problem = parse_field(std::string_view(p + 1, width), values[i]);
    // Stops at the first bad field; the values before it are already stored, so a refusal can
    // leave the span partly filled.
    if (!problem.empty()) return problem + ordinal_value(i, values.size());
  }
  return {};
}

}  // namespace

std::string_view record_name(Record kind) {
  switch (kind) {
    case Record::key: return "key record";
    case Record::int32: return "integer record";
    case Record::int64: return "long integer record";
    case Record::real: return "real record";
    case Record::real_list: return "real list record";
    case Record::int_list: return "integer list record";
    case Record::name: return "name record";
    case Record::empty: return "empty record";
  }
  return "record";
}

// -- lines --------------------------------------------------------------------

LineReader::LineReader(int fd) : fd_(fd), buf_(new char[kReadChunk]), cap_(kReadChunk) {
  pos_ = end_of_data_ = buf_.get();
}

// With eof_ set from the start, fill() returns at once and never touches the null buf_. The bytes
// must outlive the reader and its views.
LineReader::LineReader(std::string_view bytes)
    : pos_(bytes.data()), end_of_data_(bytes.data() + bytes.size()), eof_(true) {}

LineReader::~LineReader() = default;

bool LineReader::fill() {
  if (eof_) return false;
  char* const start = buf_.get();
  // A read into no room would return 0 and pass for the end of the file, so room has to be made
  // first.
  if (end_of_data_ == start + cap_) {
    // No room left: move the partial line to the front, or make room for
    // more of it. Either happens once per buffer's worth of bytes, so a
    // line of any length costs time in proportion to its length.
    const std::size_t kept = static_cast<std::size_t>(end_of_data_ - pos_);
    // The move overwrites lines already handed out, so a view from text() does not survive it.
    // With pos_ at the front instead, the partial line fills the whole buffer and only a bigger
    // one helps.
    if (pos_ != start) {
      std::memmove(start, pos_, kept);
    } else {
      std::unique_ptr<char[]> bigger(new char[cap_ * 2]);
      std::memcpy(bigger.get(), pos_, kept);
      buf_ = std::move(bigger);
      cap_ *= 2;
    }
    pos_ = buf_.get();
    end_of_data_ = pos_ + kept;
  }
  char* const room = buf_.get() + (end_of_data_ - buf_.get());
  const std::size_t room_size = cap_ - static_cast<std::size_t>(end_of_data_ - buf_.get());
  for (;;) {
    const ssize_t n = ::read(fd_, room, room_size);
    if (n > 0) {
      end_of_data_ += n;
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = errno;
    // The end of the file and a failed read both stop here for good; only error_ tells them apart.
    eof_ = true;
    return false;
  }
}

bool LineReader::next() {
  // An offset rather than a pointer, because fill() may move the bytes. It spares searching the
  // start of a long line again after each read.
  std::size_t scanned = 0;  // bytes from pos_ known to hold no line feed
  for (;;) {
    const std::size_t left = static_cast<std::size_t>(end_of_data_ - pos_);
    const void* nl = left > scanned ? std::memchr(pos_ + scanned, '\n', left - scanned) : nullptr;
    if (nl != nullptr) {
      const char* const e = static_cast<const char*>(nl);
      // Only one CR counts as part of the line end. The test e > pos_ keeps an empty line from
      // looking at the byte before it.
      const bool cr = e > pos_ && e[-1] == '\r';
      text_ = std::string_view(pos_, static_cast<std::size_t>(e - pos_) - (cr ? 1 : 0));
      end_ = cr ? End::crlf : End::lf;
      pos_ = e + 1;
      ++number_;
      return true;
    }
    scanned = left;
    if (!fill()) {
      // Bytes left without a line feed form the last line, and a CR at its end stays in the text.
      // After a failed read that line may be cut short, so error() is worth asking once next()
      // returns false.
      if (pos_ == end_of_data_) return false;
      text_ = std::string_view(pos_, static_cast<std::size_t>(end_of_data_ - pos_));
      end_ = End::none;
      pos_ = end_of_data_;
      ++number_;
      return true;
    }
  }
}

// -- records --------------------------------------------------------------------

std::string parse_key(std::string_view line, std::string_view keyword) {
  if (line.size() == keyword.size() + 1 && line[0] == ' ' && line.substr(1) == keyword) return {};
  if (line.empty()) return "an empty line";
  return shown_line(line);
}

std::string parse_int(std::string_view line, std::int32_t& value) {
  if (line.size() != 1 + kIntWidth) return wrong_length(line, "an integer record", 1 + kIntWidth);
  if (line[0] != ' ') return shown_line(line) + ", which does not begin with a blank";
  return parse_int_field(line.substr(1), kIntWidth, value);
}

std::string parse_long(std::string_view line, std::int64_t& value) {
  if (line.size() != 1 + kLongWidth)
    return wrong_length(line, "a long integer record", 1 + kLongWidth);
  if (line[0] != ' ') return shown_line(line) + ", which does not begin with a blank";
  return parse_int_field(line.substr(1), kLongWidth, value);
}

std::string parse_reals(std::string_view line, std::span<double> values) {
  return parse_fields(line, values, kRealWidth,
                      values.size() == 1 ? "a real record of one value"
                                         : "a real record of " + std::to_string(values.size()) + " values",
                      [](std::string_view f, double& v) { return parse_real_field(f, v); });
}

std::string parse_ints(std::string_view line, std::span<std::int32_t> values) {
  return parse_fields(line, values, kIntWidth,
                      "an integer list of " + std::to_string(values.size()) + " values",
                      [](std::string_view f, std::int32_t& v) { return parse_int_field(f, kIntWidth, v); });
}

std::string parse_name(std::string_view line, Name& name) {
  if (line.size() != 1 + kNameLength) return wrong_length(line, "a name record", 1 + kNameLength);
  if (line[0] != ' ') return shown_line(line) + ", which does not begin with a blank";
  name = Name(line.substr(1));
  return {};
}

std::string parse_empty(std::string_view line) {
  if (line.empty()) return {};
  return shown_line(line);
}

std::string list_length(std::string_view line, std::size_t width, std::size_t& count) {
  const std::size_t step = width + 1;
  // An empty line passes with a count of 0, and 52 characters at width 25 give 52 / 26 = 2. A
  // refused line leaves count untouched.
  if (line.size() % step != 0) {
    std::string s = shown_line(line) + " (" + characters(line.size()) + "), not a whole number of " +
                    std::to_string(step) + "-character values";
    return s;
  }
  count = line.size() / step;
  return {};
}

std::string shown_line(std::string_view line) {
  // Counts bytes of the line, not of the output, where one byte can take four characters.
  constexpr std::size_t kShown = 40;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s = "\"";
  for (std::size_t i = 0; i < line.size() && i < kShown; ++i) {
    // Unsigned, because a negative char would index kHex below zero; 0xff gives the digits 15 and
    // 15, shown as ff.
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
      if (c == '"' || c == '\\') {
        s += '\\';
        s += static_cast<char>(c);
      } else {
        s += "\\x";
        s += kHex[c >> 4];
        s += kHex[c & 15];
      }
    } else {
      s += static_cast<char>(c);
    }
  }
  s += '"';
  if (line.size() > kShown) s += "... (" + characters(line.size()) + ")";
  return s;
}

}  // namespace textio
