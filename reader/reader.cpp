#include "reader/reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include "console/input.h"
#include "text/answer_text.h"
#include "text/convert.h"
#include "text/stop.h"

namespace textio {

namespace {

constexpr std::int64_t kMaxRepeat = 200000000;

/// Separators that are never an empty value, unlike a comma or semicolon.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool ends_value(char c) { return ends_unquoted_value(c); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_quote(int c) { return c == '\'' || c == '"'; }

[[noreturn]] void end_of_file() { stop_end_of_input(); }

std::string item_message(const char* before, int item, const char* after) {
  return before + std::to_string(item) + after;
}

// -- one unquoted value's whole text into a target element -----------------

template <class Int>
void convert_integer(std::string_view s, Int& dest, int item) {
  switch (to_integer(s, dest)) {
    case Conversion::ok:
      return;
    case Conversion::bad:
      stop_bad_answer(Misread::integer, item_message("Bad integer for item ", item, " in list input"),
                      item, s);
    case Conversion::overflow:
      stop_bad_answer(Misread::overflow, item_message("Integer overflow while reading item ", item, ""),
                      item, s);
  }
}

void convert(std::string_view s, std::int32_t& dest, int item) { convert_integer(s, dest, item); }
void convert(std::string_view s, std::int64_t& dest, int item) { convert_integer(s, dest, item); }
void convert(std::string_view s, double& dest, int item) {
  if (!to_real(s, dest))
    stop_bad_answer(Misread::real, item_message("Bad real number in item ", item, " of list input"),
                    item, s);
}
void convert(std::string_view s, Name& dest, int) { dest = Name(s); }

/// The first characters of a text, as many as a name keeps: a long name
/// costs no more memory than a short one.
class NameHead {
 public:
  void append(const char* p, std::size_t n) {
    total += n;
    if (n > kNameLength - size_) cut = true;
    n = std::min(n, kNameLength - size_);
    std::memcpy(chars_.data() + size_, p, n);
    size_ += n;
  }
  void push_back(char c) {
    ++total;
    if (size_ < kNameLength) {
      chars_[size_++] = c;
    } else {
      cut = true;
    }
  }
  std::string_view view() const { return {chars_.data(), size_}; }
  bool cut = false;  ///< the text went on past the 50 characters kept
  std::size_t total = 0;  ///< characters given, kept or not

 private:
  std::array<char, kNameLength> chars_;
  std::size_t size_ = 0;
};

/// A whole text, for a repeated value that a number may still have to read.
struct WholeText {
  std::string& text;
  void append(const char* p, std::size_t n) { text.append(p, n); }
};

/// The count of a repeat r*, digit by digit.
struct RepeatCount {
  std::int64_t value = 0;
  bool too_big = false;
  void add(char digit) {
    if (too_big) return;
    value = value * 10 + (digit - '0');
    too_big = value > kMaxRepeat;
  }
};

// -- the reader of one answer ---------------------------------------------

enum class Item { value, empty, slash };

class AnswerReader {
 public:
  AnswerReader(Input& in, std::size_t total) : in_(in), start_(in.pos()), total_(total) {}

  /// The next value of the answer into dest. keep_whole: a number target
  /// comes later in the answer, which a repeated name may still reach.
  template <class T>
  Item next(T& dest, int item, bool keep_whole);
  void drop_rest_of_line();

 private:
  /// Skips blanks and line ends up to the next value; a comma or semicolon
  /// there is an empty value, a slash ends the answer.
  Item find_value(int item);
  /// A person about to be waited for again is told what the answer still
  /// wants.
  void remind(int item);
  /// Offset from pos() of the first byte at or after from that ends an
  /// unquoted value (or of the input's end), reading more as needed.
  std::size_t value_end(std::size_t from);
  /// A number in a form from_chars reads, ended by a separator inside the
  /// buffer: converted without first looking for its end. False leaves
  /// everything as it was, for read_number.
  template <class Int>
  bool read_in_place(Int& dest);
  bool read_in_place(double& dest);
  /// A number or a repeat count found by the end of its text.
  template <class T>
  Item read_number(T& dest, int item);
  /// Consumes an unquoted text up to its end, handing its bytes to sink
  /// piece by piece, so the buffer never holds the whole of it.
  template <class Sink>
  void take_unquoted(Sink& sink);
  Item read_unquoted_name(Name& dest, int item, bool keep_whole);
  Item read_quoted(Name& dest, int item, bool remember);
  void begin_repeat(const RepeatCount& count, int item);
  template <class T>
  void repeat_into(T& dest, int item);
  /// The byte at pos() + offset, reading more as needed; -1 at the end.
  int peek(std::size_t offset = 0);
  /// A name of length characters was given: more than a name keeps is
  /// noted.
  void note_name(std::size_t length) {
    if (length <= kNameLength) return;
    in_.name_cut = true;
    in_.long_name = std::max(in_.long_name, length);
  }

  Input& in_;
  /// Where the last D or Q exponent letter stood, counted from the first
  /// digit: the values of one answer are mostly laid out alike.
  std::size_t letter_hint_ = 0;
  bool after_value_ = false;  ///< a comma now separates rather than empties
  bool line_known_ = false;   ///< the start of the line dropped from is at hand
  const char* start_;         ///< where the answer began in the buffer
  bool waited_ = false;       ///< the input was waited for during this answer
  std::size_t total_ = 0;     ///< values the answer takes

  // A pending repeat count r*v: the values still to hand out.
  std::int64_t repeat_left_ = 0;
  bool repeat_empty_ = false;
  bool repeat_quoted_ = false;
  std::string repeat_text_;  ///< the unquoted value, or the quoted name's text
  /// v as last converted, for the next target of the same type.
  std::variant<std::monostate, std::int32_t, std::int64_t, double, Name> cached_;
};

int AnswerReader::peek(std::size_t offset) {
  while (static_cast<std::size_t>(in_.end() - in_.pos()) <= offset)
    if (!in_.more()) return -1;
  return static_cast<unsigned char>(in_.pos()[offset]);
}

std::size_t AnswerReader::value_end(std::size_t from) {
  for (;;) {
    const char* p = in_.pos() + from;
    const char* const e = in_.end();
    while (p < e && !ends_value(*p)) ++p;
    from = static_cast<std::size_t>(p - in_.pos());
    if (p < e || !in_.more()) return from;
  }
}

template <class Sink>
void AnswerReader::take_unquoted(Sink& sink) {
  for (;;) {
    const char* const p = in_.pos();
    const char* const e = in_.end();
    const char* q = p;
    while (q < e && !ends_value(*q)) ++q;
    sink.append(p, static_cast<std::size_t>(q - p));
    in_.set_pos(q);
    if (q < e || !in_.more()) return;
  }
}

template <class Int>
bool AnswerReader::read_in_place(Int& dest) {
  const std::string_view s(in_.pos(), static_cast<std::size_t>(in_.end() - in_.pos()));
  Int v;
  const std::size_t n = leading_integer(s, v);
  if (n == 0 || n == s.size() || !ends_value(s[n])) return false;
  dest = v;
  in_.advance(n);
  return true;
}

bool AnswerReader::read_in_place(double& dest) {
  const std::string_view s(in_.pos(), static_cast<std::size_t>(in_.end() - in_.pos()));
  const std::size_t sign = s[0] == '-' || s[0] == '+' ? 1 : 0;
  double v;
  // Where the last value had its D or Q exponent, look for this one's
  // first, sparing a conversion of the mantissa alone.
  if (letter_hint_ > 0 && letter_hint_ < s.size() - sign) {
    const std::size_t n = leading_real_with_letter(s, sign + letter_hint_, v);
    if (n > 0 && n < s.size() && ends_value(s[n])) {
      dest = v;
      in_.advance(n);
      return true;
    }
  }
  std::size_t n = leading_real(s, v);
  if (n == 0 || n == s.size()) return false;
  if (!ends_value(s[n])) {
    const std::size_t letter = n;
    n = leading_real_with_letter(s, letter, v);
    if (n == 0 || n == s.size() || !ends_value(s[n])) return false;
    letter_hint_ = letter - sign;
  }
  dest = v;
  in_.advance(n);
  return true;
}

void AnswerReader::drop_rest_of_line() {
  in_.dropped_text = false;
  if (in_.keep_dropped) {
    in_.dropped.clear();
    in_.typed_line.clear();
    const char* start = in_.pos();
    while (start > in_.begin() && start[-1] != '\n') --start;
    line_known_ = start > in_.begin() || in_.begins_line();
    if (line_known_) in_.typed_line.assign(start, in_.pos());
  }
  const auto note_text = [&](const char* from, const char* to) {
    /// A person is shown what was dropped; a long paste, its start.
    constexpr std::size_t kKept = 4096;
    if (in_.keep_dropped && in_.dropped.size() < kKept) {
      const auto n = std::min(static_cast<std::size_t>(to - from), kKept - in_.dropped.size());
      in_.dropped.append(from, n);
    }
    for (; from < to && !in_.dropped_text; ++from)
      if (*from != ' ' && *from != '\t' && *from != '\r') in_.dropped_text = true;
  };
  for (;;) {
    const void* nl = std::memchr(in_.pos(), '\n', static_cast<std::size_t>(in_.end() - in_.pos()));
    if (nl != nullptr) {
      note_text(in_.pos(), static_cast<const char*>(nl));
      in_.set_pos(static_cast<const char*>(nl) + 1);
      if (in_.keep_dropped && line_known_) in_.typed_line += in_.dropped;
      return;
    }
    note_text(in_.pos(), in_.end());
    in_.set_pos(in_.end());
    if (!in_.more()) {
      if (in_.keep_dropped && line_known_) in_.typed_line += in_.dropped;
      return;
    }
  }
}

Item AnswerReader::read_quoted(Name& dest, int item, bool remember) {
  const char quote = *in_.pos();
  in_.advance(1);
  NameHead text;
  for (;;) {
    const int c = peek();
    if (c < 0) end_of_file();
    in_.advance(1);
    if (c == quote) {
      if (peek() != quote) break;  // closing quote
      in_.advance(1);
    } else if (c == '\n') {
      continue;  // a line end inside quotes is dropped
    } else if (c == '\r' && peek() == '\n') {
      in_.advance(1);
      continue;
    }
    text.push_back(static_cast<char>(c));
  }
  const int after = peek();
  if (after >= 0 && !ends_value(static_cast<char>(after)))
    stop_bad_answer(Misread::quoted, item_message("Invalid string input in item ", item, ""), item);
  note_name(text.total);
  dest = Name(text.view());
  if (remember) {
    repeat_quoted_ = true;
    repeat_text_.assign(text.view());
  }
  return Item::value;
}

void AnswerReader::begin_repeat(const RepeatCount& count, int item) {
  if (count.too_big)
    stop_bad_answer(Misread::repeat_overflow,
                    item_message("Repeat count overflow in item ", item, " of list input"), item);
  if (count.value == 0)
    stop_bad_answer(Misread::zero_repeat,
                    item_message("Zero repeat count in item ", item, " of list input"), item);
  repeat_left_ = count.value - 1;
  repeat_quoted_ = false;
  cached_ = std::monostate{};
}

template <class T>
void AnswerReader::repeat_into(T& dest, int item) {
  if (repeat_quoted_) {
    if constexpr (std::is_same_v<T, Name>) dest = Name(repeat_text_);
    else convert("'", dest, item);  // a quoted text is no number
    return;
  }
  if (const T* v = std::get_if<T>(&cached_)) {
    dest = *v;
    return;
  }
  convert(repeat_text_, dest, item);
  cached_ = dest;
}

/// Inlined into every next(): it runs once per value.
[[gnu::always_inline]] inline Item AnswerReader::find_value(int item) {
  for (;;) {
    const char* p = in_.pos();
    const char* const e = in_.end();
    while (p < e && (is_blank(*p) || *p == '\n')) ++p;
    in_.set_pos(p);
    if (p == e) {
      if (in_.on_wait) remind(item);
      if (!in_.more()) end_of_file();
      continue;
    }
    if (*p == ',' || *p == ';') {
      in_.advance(1);
      if (after_value_) {
        after_value_ = false;
        continue;
      }
      return Item::empty;
    }
    if (*p == '/') {
      in_.advance(1);
      return Item::slash;
    }
    return Item::value;
  }
}

void AnswerReader::remind(int item) {
  // The first wait of an answer is for its first line, which the prompt
  // asked for.
  const bool first = !waited_ && in_.pos() == start_;
  waited_ = true;
  if (!first && in_.at_line_start() && item > 0)
    in_.on_wait(static_cast<std::size_t>(item - 1), total_);
}

template <class T>
Item AnswerReader::read_number(T& dest, int item) {
  const std::size_t end = value_end(0);
  const char* const b = in_.pos();
  std::size_t digits = 0;
  while (digits < end && is_digit(b[digits])) ++digits;
  if (digits == 0 || digits == end || b[digits] != '*') {
    convert(std::string_view(b, end), dest, item);
    in_.advance(end);
    return Item::value;
  }
  RepeatCount count;
  for (std::size_t i = 0; i < digits; ++i) count.add(b[i]);
  begin_repeat(count, item);
  in_.advance(digits + 1);
  if (end == digits + 1) {
    repeat_empty_ = true;
    return Item::empty;
  }
  repeat_empty_ = false;
  const std::size_t length = value_end(0);
  repeat_text_.assign(in_.pos(), length);
  in_.advance(length);
  convert(repeat_text_, dest, item);
  cached_ = dest;
  return Item::value;
}

Item AnswerReader::read_unquoted_name(Name& dest, int item, bool keep_whole) {
  // Most names lie whole in the buffer and start with no repeat count.
  {
    const char* const p = in_.pos();
    const char* const e = in_.end();
    const char* q = p;
    while (q < e && !ends_value(*q)) ++q;
    if (q < e) {
      const char* d = p;
      while (d < q && is_digit(*d)) ++d;
      if (d == p || *d != '*') {
        const auto length = static_cast<std::size_t>(q - p);
        note_name(length);
        dest = Name(std::string_view(p, length));
        in_.set_pos(q);
        return Item::value;
      }
    }
  }
  // Leading digits followed by an asterisk are a repeat count; otherwise
  // they begin the name.
  NameHead head;
  RepeatCount count;
  std::size_t digits = 0;
  for (;;) {
    const char* const p = in_.pos();
    const char* const e = in_.end();
    const char* q = p;
    while (q < e && is_digit(*q)) count.add(*q++);
    const auto n = static_cast<std::size_t>(q - p);
    head.append(p, n);
    digits += n;
    in_.set_pos(q);
    if (q < e || !in_.more()) break;
  }
  if (digits == 0 || peek() != '*') {
    take_unquoted(head);
    note_name(head.total);
    dest = Name(head.view());
    return Item::value;
  }
  begin_repeat(count, item);
  in_.advance(1);
  const int c = peek();
  if (c < 0 || ends_value(static_cast<char>(c))) {
    repeat_empty_ = true;
    return Item::empty;
  }
  repeat_empty_ = false;
  if (is_quote(c)) return read_quoted(dest, item, true);
  repeat_text_.clear();
  if (keep_whole) {
    WholeText whole{repeat_text_};
    take_unquoted(whole);
  } else {
    NameHead value;
    take_unquoted(value);
    note_name(value.total);
    repeat_text_.assign(value.view());
  }
  note_name(repeat_text_.size());
  dest = Name(repeat_text_);
  cached_ = dest;
  return Item::value;
}

template <class T>
Item AnswerReader::next(T& dest, int item, bool keep_whole) {
  if (repeat_left_ > 0) {
    --repeat_left_;
    if (repeat_empty_) return Item::empty;
    repeat_into(dest, item);
    return Item::value;
  }
  if (const Item found = find_value(item); found != Item::value) return found;
  after_value_ = true;
  if constexpr (std::is_same_v<T, Name>) {
    if (is_quote(*in_.pos())) return read_quoted(dest, item, false);
    return read_unquoted_name(dest, item, keep_whole);
  } else {
    if (read_in_place(dest)) return Item::value;
    return read_number(dest, item);
  }
}

bool has_numbers(const Target& t) {
  return std::visit(
      [](const auto& span) {
        using T = typename std::remove_cvref_t<decltype(span)>::value_type;
        return !std::is_same_v<T, Name> && !span.empty();
      },
      t);
}

}  // namespace

void discard_line(Input& in) {
  AnswerReader reader(in, 0);
  reader.drop_rest_of_line();
}

void read_answer(Input& in, std::span<const Target> targets) {
  in.name_cut = false;
  in.long_name = 0;
  std::size_t total = 0;
  std::size_t numbers_end = 0;  ///< targets before this one have a number target after them
  for (std::size_t t = 0; t < targets.size(); ++t) {
    total += std::visit([](const auto& span) { return span.size(); }, targets[t]);
    if (has_numbers(targets[t])) numbers_end = t;
  }
  AnswerReader reader(in, total);
  if (total == 0) {
    // An answer without values still takes one line.
    if (in.at_eof()) end_of_file();
    reader.drop_rest_of_line();
    return;
  }
  int item = 0;
  for (std::size_t t = 0; t < targets.size(); ++t) {
    const bool keep_whole = t < numbers_end;
    const bool slash = std::visit(
        [&](const auto& span) {
          for (auto& element : span) {
            if (item < std::numeric_limits<int>::max()) ++item;
            if (reader.next(element, item, keep_whole) == Item::slash) return true;
          }
          return false;
        },
        targets[t]);
    if (slash) break;
  }
  reader.drop_rest_of_line();
}

}  // namespace textio
