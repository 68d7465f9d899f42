/*
 * Splits a file or a block of memory into lines and turns each line into the values of one kind of
 * record. LineReader keeps short lines whole; a line that outgrows its buffer comes as a beginning
 * from next() and then through piece(), which list reading follows field by field. The parsers
 * return an empty string when the record is taken and otherwise words for what stands there. Most
 * numeric parsing writes the value back and compares the bytes, so a right value in another layout
 * is refused too. Text from the reader is a view, good only until the reader moves on.
 */
#include "records/record_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#include "text/answer_text.h"
#include "text/line.h"

namespace textio {

namespace {

/// How many bytes of a line a message shows.
constexpr std::size_t kShown = 40;

std::string characters(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " character" : " characters");
}

/// The line shown with its length said once, whether it is cut or not.
std::string shown_with_length(std::string_view beginning, std::size_t length) {
  if (length > kShown) return shown_line(beginning, length);  // says it already
  return shown_line(beginning, length) + " (" + characters(length) + ")";
}

/// The line shown, with its length when the length is the trouble.
std::string wrong_length(std::string_view beginning, std::size_t length, std::string_view what,
                         std::size_t want) {
  // An empty line is put in words, as a pair of empty quotes would be easily missed.
  if (length == 0) return "an empty line, where " + std::string(what) + " has " + characters(want);
  return shown_with_length(beginning, length) + ", where " + std::string(what) + " has " +
         characters(want);
}

std::string wrong_list_length(std::string_view beginning, std::size_t length, std::size_t width) {
  return shown_with_length(beginning, length) + ", not a whole number of " +
         std::to_string(width + 1) + "-character values";
}

/// What a record of one of the fixed-length kinds is called in a message,
/// and its length.
struct Layout {
  std::string what;
  std::size_t length;
};

// Integers and names have one blank before the field; a real record has one before each value, so
// three values of width 25 make 3 * 26 = 78. List and keyword kinds have no length of their own
// and are not asked for here.
Layout layout_of(Record kind, std::size_t values) {
  switch (kind) {
    case Record::int32: return {"an integer record", 1 + kIntWidth};
    case Record::int64: return {"a long integer record", 1 + kLongWidth};
    case Record::name: return {"a name record", 1 + kNameLength};
    case Record::real:
      return {values == 1 ? "a real record of one value"
                          : "a real record of " + std::to_string(values) + " values",
              values * (kRealWidth + 1)};
    default: return {"", 0};
  }
}

// i counts from 0 and the message from 1; a lone value needs no number.
std::string ordinal_value(std::size_t i, std::size_t of) {
  return of == 1 ? std::string() : " as value " + std::to_string(i + 1);
}

/// An integer field of width positions as the writers make it: the value,
/// or what stands there.
template <class Int>
std::string parse_int_field(std::string_view field, std::size_t width, Int& value) {
  // Only leading blanks are passed over. A blank after the digits stays in the text, and the scan
  // then ends short of the field's end and the field is refused.
  std::size_t b = 0;
  while (b < field.size() && field[b] == ' ') ++b;
  const std::string_view digits = field.substr(b);
  std::int64_t wide = 0;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), wide);
  // A number too large still moves r.ptr past all its digits, so it passes this test and is worded
  // by the range test that follows.
  if (digits.empty() || r.ptr != digits.data() + digits.size())
    return shown_line(field) + ", which is no integer as the wizard writes one";
  if (r.ec == std::errc::result_out_of_range)
    return "the integer " + std::string(digits) + ", outside the 8-byte range";
  // For an 8-byte Int this cannot be true; it guards the narrowing to 4 bytes.
  if (wide < std::numeric_limits<Int>::min() || wide > std::numeric_limits<Int>::max())
    return "the integer " + std::string(digits) + ", outside the 4-byte range";
  char canonical[24];
  format_int(static_cast<Int>(wide), canonical);  // the field width follows the type
  // The value written back must give the very same bytes, which settles padding and signs without
  // a rule for each of them. value is set only after this.
  if (field != std::string_view(canonical, width))
    return shown_line(field) + ", where the wizard writes the integer " + std::to_string(wide) +
           " as " + shown_line(std::string_view(canonical, width));
  value = static_cast<Int>(wide);
  return {};
}

std::string parse_real_field(std::string_view field, double& value) {
  std::size_t b = 0;
  while (b < field.size() && field[b] == ' ') ++b;
  std::size_t e = field.size();
  while (e > b && field[e - 1] == ' ') --e;
  double v = 0;
  const auto r = std::from_chars(field.data() + b, field.data() + e, v, std::chars_format::general);
  if (b == e || r.ec != std::errc{} || r.ptr != field.data() + e)
    return shown_line(field) + ", which is no number as the wizard writes one";
  char canonical[kRealWidth];
  format_real(v, canonical);
  // The comparison covers kRealWidth bytes, so field must have that many; both callers that cut
  // fields out of a line give exactly that width.
  if (std::memcmp(canonical, field.data(), kRealWidth) != 0)
    return shown_line(field) + ", where the wizard writes that number as " +
           shown_line(std::string_view(canonical, kRealWidth));
  value = v;
  return {};
}

/// The same, the shortest text of the value made first and given to shown:
/// with 17 significant digits it shows the field's digits, and the field is
/// laid out from it rather than made by a second conversion. Whether it is
/// taken; a field that is not the wizard's is worded (in problem) as
/// parse_real_field words it, and a taken one costs no string.
bool take_real_field(std::string_view field, double& value, ShownValues& shown,
                     std::string& problem) {
  std::size_t b = 0;
  while (b < field.size() && field[b] == ' ') ++b;
  double v = 0;
  // The blanks after the number end it; the comparison below sees them.
  const auto r = std::from_chars(field.data() + b, field.data() + field.size(), v,
                                 std::chars_format::general);
  char buf[kRealText];
  // Text that is no number and a number in another layout both fall through to the slow way below,
  // which finds the words.
  if (r.ec == std::errc{}) {
    const std::string_view text = real_text(v, buf);
    char canonical[kRealWidth];
    // When the shortest text cannot be laid out as the field, the ordinary conversion decides, so
    // the quick way does not change which fields are taken.
    if (!real_field_from_shortest(v, text, canonical)) format_real(v, canonical);
    if (std::memcmp(canonical, field.data(), kRealWidth) == 0) {
      value = v;
      shown.value(v, text);
      return true;
    }
  }
  // A field can still be taken here, and its value then goes to shown as well, so shown gets each
  // taken value once, in order.
  problem = parse_real_field(field, value);
  if (!problem.empty()) return false;
  shown.value(value, real_text(value, buf));
  return true;
}

/// A parser gives what stands there (empty when the field is taken), or,
/// to cost no string for a field taken, whether it is taken, with problem
/// filled when not.
template <class T, class ParseField>
bool parsed(ParseField& parse_field, std::string_view f, T& v, std::string& problem) {
  // Chosen when compiled, by whether the parser accepts a third argument for the problem, so both
  // kinds fit the same loops.
  if constexpr (std::is_invocable_v<ParseField&, std::string_view, T&, std::string&>) {
    return parse_field(f, v, problem);
  } else {
    problem = parse_field(f, v);
    return problem.empty();
  }
}

/// Fields of width positions, each after one blank, exactly values.size().
template <class T, class ParseField>
std::string parse_fields(std::string_view line, std::span<T> values, std::size_t width,
                         std::string_view what, ParseField parse_field) {
  const std::size_t want = values.size() * (width + 1);
  // The length is settled before any byte is looked at, so the loop can step through the line
  // without asking for its end: two values of width 25 need 52 bytes.
  if (line.size() != want) {
    if (values.empty()) return shown_line(line) + ", where the wizard writes an empty line";
    return wrong_length(line, line.size(), what, want);
  }
  const char* p = line.data();
  for (std::size_t i = 0; i < values.size(); ++i, p += width + 1) {
    // Values before a fault are already stored, so the caller must not use the array when a
    // problem comes back.
    if (*p != ' ')
      return shown_line(line) + ", without the blank before value " + std::to_string(i + 1);
    std::string problem;
    if (!parsed(parse_field, std::string_view(p + 1, width), values[i], problem))
      return problem + ordinal_value(i, values.size());
  }
  return {};
}

}  // namespace

std::string_view record_name(Record kind) {
  switch (kind) {
    case Record::key: return "keyword record";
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

void LineReader::Free::operator()(char* p) const { std::free(p); }

// hold is at least 128, more than kShown, so the beginning of an unheld line is enough for a
// message. The buffer has room for an unfinished line below hold plus one full read, so moving the
// unread bytes to the front makes room again.
LineReader::LineReader(int fd, std::size_t hold, std::size_t read_size)
    : fd_(fd),
      hold_(std::max<std::size_t>(hold, 128)),
      read_size_(std::max<std::size_t>(read_size, 1)),
      buf_(static_cast<char*>(std::malloc(hold_ + read_size_))),
      cap_(hold_ + read_size_) {
  if (!buf_) throw std::bad_alloc();
  pos_ = end_of_data_ = buf_.get();
  eof_ = false;
  struct stat st{};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    file_size_ = st.st_size;
    // Reading may start in the middle of the file. fetched_ is the file offset just after the last
    // byte in the buffer, and places of lines are counted back from it.
    fetched_ = ::lseek(fd, 0, SEEK_CUR);
    if (fetched_ < 0) fetched_ = 0;
  }
}

// With eof_ set from the start, fill() reads nothing and every line is found whole. The bytes are
// used where they lie, so they must outlive the reader and its views.
LineReader::LineReader(std::string_view bytes)
    : pos_(bytes.data()), end_of_data_(bytes.data() + bytes.size()), eof_(true),
      base_(bytes.data()) {}

std::uint64_t LineReader::offset_of(const char* p) const {
  if (base_ != nullptr) return static_cast<std::uint64_t>(p - base_);
  // When 1000 bytes are fetched and 200 of them lie from p to the end of the data, p stands at
  // offset 800.
  const long long unread = static_cast<long long>(end_of_data_ - p);
  return fetched_ >= unread ? static_cast<std::uint64_t>(fetched_ - unread) : 0;
}

LineReader::~LineReader() = default;

bool LineReader::fill() {
  if (eof_) return false;
  char* const start = buf_.get();
  if (end_of_data_ == start + cap_) {
    // No room left: move the unread bytes (less than a held line) to the
    // front. That happens once per buffer's worth, so costs time in
    // proportion to the bytes read.
    const std::size_t kept = static_cast<std::size_t>(end_of_data_ - pos_);
    // Views given out earlier may point at bytes that are moved or overwritten here, so whoever
    // needs a text longer copies it. The two ranges may overlap.
    std::memmove(start, pos_, kept);
    pos_ = start;
    end_of_data_ = start + kept;
    if (kept == cap_) return false;  // cannot happen: a held line is shorter
  }
  // end_of_data_ points to const bytes, so the place to write is reached from the buffer's own
  // pointer.
  char* const room = start + (end_of_data_ - start);
  const std::size_t room_size = std::min(read_size_, cap_ - static_cast<std::size_t>(end_of_data_ - start));
  for (;;) {
    const ssize_t n = ::read(fd_, room, room_size);
    if (n > 0) {
      end_of_data_ += n;
      fetched_ += n;
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    // A failed read ends the data just as the file's end does; error_ is what tells them apart.
    if (n < 0) error_ = errno;
    eof_ = true;
    return false;
  }
}

bool LineReader::next() {
  // The rest of a long line may not have been asked for; it is passed over first, or it would be
  // taken for the next line.
  if (!ended_) finish();
  std::size_t scanned = 0;  // bytes from pos_ known to hold no line feed
  for (;;) {
    const std::size_t left = static_cast<std::size_t>(end_of_data_ - pos_);
    const void* nl = left > scanned ? std::memchr(pos_ + scanned, '\n', left - scanned) : nullptr;
    if (nl != nullptr) {
      const char* const e = static_cast<const char*>(nl);
      const bool cr = e > pos_ && e[-1] == '\r';
      start_ = offset_of(pos_);
      text_ = std::string_view(pos_, static_cast<std::size_t>(e - pos_) - (cr ? 1 : 0));
      end_ = cr ? End::crlf : End::lf;
      pos_ = e + 1;
      whole_ = ended_ = true;
      length_ = text_.size();
      ++number_;
      line_bound_ = text_.size();
      return true;
    }
    // Counted from pos_ rather than kept as a pointer, so it stays right when fill() moves the
    // bytes, and no byte is searched twice.
    scanned = left;
    if (fd_ >= 0 && left >= hold_) {
      // Too long to hold: its beginning now, the rest in pieces. A carriage
      // return at the end may belong to the line end: it waits.
      const std::size_t n = left - (pos_[left - 1] == '\r' ? 1 : 0);
      start_ = offset_of(pos_);
      text_ = std::string_view(pos_, n);
      const long long start = fetched_ - static_cast<long long>(left);
      // The line can be no longer than what the file has from its start: with 4096 bytes fetched
      // and all of them unread, a file of 10000 gives 10000. A size that lies before the line's
      // start gives 0, which read_list() takes as no bound.
      line_bound_ = file_size_ >= start ? static_cast<std::size_t>(file_size_ - start) : 0;
      pos_ += n;
      whole_ = ended_ = false;
      // Only the part given so far; piece() adds the rest, so the length is complete once the line
      // has ended.
      length_ = n;
      ++number_;
      return true;
    }
    if (!fill()) {
      // Nothing after the last line feed is no line, while bytes without a line feed are a last
      // line. A carriage return at its end stays in the text, since no line feed follows it.
      if (pos_ == end_of_data_) return false;
      start_ = offset_of(pos_);
      text_ = std::string_view(pos_, static_cast<std::size_t>(end_of_data_ - pos_));
      end_ = End::none;
      pos_ = end_of_data_;
      whole_ = ended_ = true;
      length_ = text_.size();
      ++number_;
      line_bound_ = text_.size();
      return true;
    }
  }
}

// An empty piece means the line is over, and callers loop on that. So no empty piece is given
// while the line goes on.
std::string_view LineReader::piece() {
  while (!ended_) {
    // A lone carriage return cannot be judged until the next byte is there: before a line feed it
    // is part of the line end, otherwise it is text.
    if (pos_ == end_of_data_ || (end_of_data_ - pos_ == 1 && *pos_ == '\r')) {
      if (!fill()) {
        // The file ends inside the line: what is left is its last piece.
        const std::string_view last(pos_, static_cast<std::size_t>(end_of_data_ - pos_));
        pos_ = end_of_data_;
        end_ = End::none;
        ended_ = true;
        length_ += last.size();
        return last;
      }
      continue;
    }
    const std::size_t left = static_cast<std::size_t>(end_of_data_ - pos_);
    const void* nl = std::memchr(pos_, '\n', left);
    if (nl != nullptr) {
      const char* const e = static_cast<const char*>(nl);
      const bool cr = e > pos_ && e[-1] == '\r';
      const std::string_view last(pos_, static_cast<std::size_t>(e - pos_) - (cr ? 1 : 0));
      end_ = cr ? End::crlf : End::lf;
      pos_ = e + 1;
      ended_ = true;
      length_ += last.size();
      // Only the line end was left, as when the text stopped right before it; the loop is left and
      // the empty view says so.
      if (last.empty()) break;
      return last;
    }
    // At least one byte remains after holding back the carriage return, because a lone one went to
    // fill() above.
    const std::size_t n = left - (pos_[left - 1] == '\r' ? 1 : 0);
    const std::string_view p(pos_, n);
    pos_ += n;
    length_ += n;
    return p;
  }
  return {};
}

std::size_t LineReader::finish() {
  // Harmless on a line already ended: piece() then gives nothing and the length stays as it is.
  while (!piece().empty()) {
  }
  return length_;
}

// -- records --------------------------------------------------------------------

std::string parse_key(std::string_view line, std::string_view keyword) {
  // One blank and then the keyword, with nothing after it; even a trailing blank makes it another
  // line.
  if (line.size() == keyword.size() + 1 && line[0] == ' ' && line.substr(1) == keyword) return {};
  if (line.empty()) return "an empty line";
  return shown_line(line);
}

std::string parse_int(std::string_view line, std::int32_t& value) {
  // The length is checked first, so the line has a first byte to look at below.
  if (const Layout l = layout_of(Record::int32, 1); line.size() != l.length)
    return wrong_length(line, line.size(), l.what, l.length);
  if (line[0] != ' ') return shown_line(line) + ", which does not begin with a blank";
  return parse_int_field(line.substr(1), kIntWidth, value);
}

std::string parse_long(std::string_view line, std::int64_t& value) {
  if (const Layout l = layout_of(Record::int64, 1); line.size() != l.length)
    return wrong_length(line, line.size(), l.what, l.length);
  if (line[0] != ' ') return shown_line(line) + ", which does not begin with a blank";
  return parse_int_field(line.substr(1), kLongWidth, value);
}

// The count comes from the caller through the span's size; the line must fit it exactly.
std::string parse_reals(std::string_view line, std::span<double> values) {
  return parse_fields(line, values, kRealWidth, layout_of(Record::real, values.size()).what,
                      [](std::string_view f, double& v) { return parse_real_field(f, v); });
}

std::string parse_ints(std::string_view line, std::span<std::int32_t> values) {
  return parse_fields(line, values, kIntWidth,
                      "an integer list of " + std::to_string(values.size()) + " values",
                      [](std::string_view f, std::int32_t& v) { return parse_int_field(f, kIntWidth, v); });
}

std::string parse_name(std::string_view line, Name& name) {
  if (const Layout l = layout_of(Record::name, 1); line.size() != l.length)
    return wrong_length(line, line.size(), l.what, l.length);
  if (line[0] != ' ') return shown_line(line) + ", which does not begin with a blank";
  name = Name(line.substr(1));
  return {};
}

std::string parse_empty(std::string_view line) {
  if (line.empty()) return {};
  return shown_line(line);
}

std::string unheld_line_problem(Record kind, std::string_view beginning, std::size_t length,
                                std::size_t values) {
  // Judges a line too long to hold by its length alone. An empty answer says that the length is
  // right, not that the fields are. A keyword or empty record has no long form, so such a line is
  // a problem at once.
  switch (kind) {
    case Record::key:
    case Record::empty: return shown_line(beginning, length);
    case Record::real_list:
    case Record::int_list: {
      const std::size_t width = kind == Record::real_list ? kRealWidth : kIntWidth;
      return length % (width + 1) == 0 ? std::string() : wrong_list_length(beginning, length, width);
    }
    case Record::real:
      // Zero values would make a wanted length of 0, which reads badly in a message, so this case
      // has its own words.
      if (values == 0) return shown_line(beginning, length) + ", where the wizard writes an empty line";
      [[fallthrough]];
    case Record::int32:
    case Record::int64:
    case Record::name: {
      const Layout l = layout_of(kind, values);
      return length == l.length ? std::string() : wrong_length(beginning, length, l.what, l.length);
    }
  }
  return shown_line(beginning, length);
}

std::string list_length(std::string_view line, std::size_t width, std::size_t& count) {
  const std::size_t step = width + 1;
  // An empty line is a list of no values: 0 is a multiple of any step. count is left alone when
  // the length is wrong.
  if (line.size() % step != 0) return wrong_list_length(line, line.size(), width);
  count = line.size() / step;
  return {};
}

namespace {

/// A list line read field by field as its bytes come; values go to an
/// array sized by what the file can hold (its pages are touched only as
/// values arrive), or, from a pipe, to a growing vector.
template <class T, class ParseField>
std::string read_list(LineReader& lines, Array<T>& into, std::size_t width, ParseField parse_field) {
  const std::size_t step = width + 1;
  if (lines.whole()) {
    std::size_t n = 0;
    std::string problem = list_length(lines.text(), width, n);
    if (problem.empty() && n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
      problem = "a list longer than any the wizard can hold";
    if (!problem.empty()) return problem;
    // The array takes a 32-bit count, which is why n is checked before this conversion.
    into = Array<T>(static_cast<std::int32_t>(n));
    // No name for the record is needed, since the array was sized from this very line and the
    // length cannot be wrong.
    return parse_fields(lines.text(), into.span(), width, "", parse_field);
  }

  // Copied, because the pieces that follow overwrite the buffer that text() points into, and a
  // fault may be worded long after.
  const std::string beginning(lines.text().substr(0, kShown));
  // A bound of 2600000 bytes allows 100000 reals of 26 bytes. It counts everything to the file's
  // end, so it is often more than the list has, and the array is shrunk at the end.
  const std::size_t most = std::min<std::size_t>(lines.line_bound() / step,
                                                 std::numeric_limits<std::int32_t>::max());
  Array<T> bounded(static_cast<std::int32_t>(most));
  std::vector<T> growing;
  std::size_t count = 0;
  // Must have room for a blank and a whole field; a real takes 26 bytes.
  char field[32];
  std::size_t have = 0;  // bytes of a field split between pieces
  std::string problem;
  std::size_t blank_missing = 0;  // the value without its blank, counted from 1
  const auto take = [&](const char* f) {
    if (f[0] != ' ') {
      blank_missing = count + 1;
      return false;
    }
    T v{};
    if (!parsed(parse_field, std::string_view(f + 1, width), v, problem)) {
      problem += " as value " + std::to_string(count + 1);
      return false;
    }
    // Running past the bound means the file gave more than its size when the reader was made. With
    // no bound at all, values go to the vector instead.
    if (count < bounded.size()) {
      bounded.span()[count] = v;
    } else if (most == 0) {
      growing.push_back(v);
    } else {
      problem = "a list longer than its file";
      return false;
    }
    ++count;
    return true;
  };
  // A fault in a value is told only once the line's length is known to be
  // right, as for a line held whole, which is judged by its length first.
  const auto fault = [&]() -> std::string {
    const std::size_t length = lines.finish();
    if (length % step != 0) return wrong_list_length(beginning, length, width);
    if (blank_missing > 0)
      return shown_line(beginning, length) + ", without the blank before value " +
             std::to_string(blank_missing);
    return problem;
  };
  // Pieces end anywhere. If one has 60 bytes and a field 26, two fields are taken where they lie
  // and 8 bytes wait in field; the next piece gives the 18 that are missing.
  for (std::string_view p = lines.text(); !p.empty(); p = lines.piece()) {
    if (have > 0) {
      const std::size_t n = std::min(step - have, p.size());
      std::memcpy(field + have, p.data(), n);
      have += n;
      p.remove_prefix(n);
      // A very short piece may not complete the field; it waits for more.
      if (have < step) continue;
      have = 0;
      if (!take(field)) return fault();
    }
    while (p.size() >= step) {
      if (!take(p.data())) return fault();
      p.remove_prefix(step);
    }
    // Fewer than step bytes are left here, possibly none, and they begin a field.
    std::memcpy(field, p.data(), p.size());
    have = p.size();
  }
  // The line ended inside a field. Its full length is the fields taken plus the bytes waiting.
  if (have > 0) return wrong_list_length(beginning, count * step + have, width);
  if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    return "a list longer than any the wizard can hold";
  if (most == 0) {
    into = Array<T>(static_cast<std::int32_t>(count));
    std::copy(growing.begin(), growing.end(), into.span().begin());
  } else {
    // into is replaced only at the end, so a fault in a line read in pieces leaves the caller's
    // array as it was.
    bounded.shrink(count);
    into = std::move(bounded);
  }
  return {};
}

}  // namespace

std::string read_real_list(LineReader& lines, Array<double>& into) {
  return read_list(lines, into, kRealWidth,
                   [](std::string_view f, double& v) { return parse_real_field(f, v); });
}

std::string read_real_list(LineReader& lines, Array<double>& into, const RealListReading& how) {
  // The one path that feeds shown: the exact layout is asked for and the fields' text is not.
  if (how.text == nullptr && how.exact && how.shown != nullptr)
    return read_list(lines, into, kRealWidth,
                     [&how](std::string_view f, double& v, std::string& problem) {
                       return take_real_field(f, v, *how.shown, problem);
                     });
  if (how.text == nullptr && how.exact) return read_real_list(lines, into);
  if (how.text != nullptr) {
    how.text->clear();
    // Each field gives at most its own bytes and one separating blank, so the line's length is
    // room enough and the text does not grow step by step.
    if (lines.whole()) how.text->reserve(lines.text().size());
  }
  return read_list(lines, into, kRealWidth, [&how](std::string_view f, double& v) {
    std::size_t b = 0;
    while (b < f.size() && f[b] == ' ') ++b;
    std::size_t e = f.size();
    while (e > b && f[e - 1] == ' ') --e;
    if (how.exact) {
      std::string problem = parse_real_field(f, v);
      if (!problem.empty()) return problem;
    } else {
      // Without exact, any layout of the number will do, as long as the scan uses the whole field
      // between its blanks.
      const auto r = std::from_chars(f.data() + b, f.data() + e, v, std::chars_format::general);
      if (b == e || r.ec != std::errc{} || r.ptr != f.data() + e)
        return shown_line(f) + ", which is no number as the wizard writes one";
    }
    if (how.text != nullptr) {
      // A blank field was refused above, so the text is empty only before the first field, and the
      // values end up one blank apart.
      if (!how.text->empty()) how.text->push_back(' ');
      how.text->append(f.data() + b, e - b);
    }
    return std::string();
  });
}

std::string read_int_list(LineReader& lines, Array<std::int32_t>& into) {
  return read_list(lines, into, kIntWidth, [](std::string_view f, std::int32_t& v) {
    return parse_int_field(f, kIntWidth, v);
  });
}

std::size_t list_fields_text(const LineReader::Place& at, std::size_t width, std::string& text,
                             std::size_t piece, const std::function<void(std::string&)>& full) {
  const std::size_t step = width + 1;
  // Nothing is appended for a length that is not whole fields. The result counts the fields given,
  // so one below at.length / step tells the caller that the file could not be read to the record's
  // end.
  if (at.length % step != 0) return 0;
  std::size_t done = 0;  // whole fields appended
  bool first = true;
  const auto fields = [&](const char* p, std::size_t n) {
    for (const char* const end = p + n; p != end; p += step) {
      const char* b = p + 1;
      const char* e = p + step;
      while (b != e && *b == ' ') ++b;
      while (e != b && e[-1] == ' ') --e;
      // first belongs to the whole list, not to the text in hand: after full() has emptied the
      // text, the next field still begins with its blank, so the parts joined together read as one
      // list.
      if (!first) text.push_back(' ');
      first = false;
      text.append(b, static_cast<std::size_t>(e - b));
      ++done;
      // Asked after each field, so text may go past piece by part of a field but never ends inside
      // one. What remains below piece at the end is left in text for the caller.
      if (text.size() >= piece) full(text);
    }
  };
  if (at.memory != nullptr) {
    fields(at.memory + at.offset, at.length);
    return done;
  }
  if (at.fd < 0) return 0;
  /// Whole fields at a time, about 64 KiB.
  const std::size_t chunk = std::max<std::size_t>(1, (64 * 1024) / step) * step;
  // The pieces are whole fields, so fields() never sees half of one, and a short list gets a
  // buffer of its own size.
  std::vector<char> buf(std::min(chunk, at.length));
  for (std::size_t read = 0; read < at.length;) {
    const std::size_t want = std::min(chunk, at.length - read);
    std::size_t got = 0;
    while (got < want) {
      const ssize_t n = ::pread(at.fd, buf.data() + got, want - got,
                                static_cast<off_t>(at.offset + read + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // Of 60 bytes read with 26 to a field, 52 are used, giving two fields; the 8 bytes of a
        // broken one are dropped.
        fields(buf.data(), got - got % step);  // the whole fields read
        return done;
      }
      got += static_cast<std::size_t>(n);
    }
    fields(buf.data(), want);
    read += want;
  }
  return done;
}

std::string shown_line(std::string_view line) { return shown_line(line, line.size()); }

std::string shown_line(std::string_view beginning, std::size_t length) {
  std::string s = "\"";
  // beginning may be shorter than length, as for an unheld line, and substr() takes what there is.
  append_escaped(s, beginning.substr(0, std::min(kShown, length)), Escape::message);
  s += '"';
  // A line of 40 characters is shown complete; one of 41 shows its first 40 and then its length,
  // so a cut line is not taken for a whole one.
  if (length > kShown) s += "... (" + characters(length) + ")";
  return s;
}

}  // namespace textio
