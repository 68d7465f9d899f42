#include "textio/reader.h"

#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "textio/convert.h"
#include "textio/input.h"
#include "textio/stop.h"

namespace textio {

namespace {

constexpr std::int64_t kMaxRepeat = 200000000;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

/// Characters that end an unquoted value.
struct SeparatorTable {
  bool ends[256] = {};
  constexpr SeparatorTable() {
    for (const char c : {' ', '\t', '\r', '\n', ',', ';', '/'}) ends[static_cast<unsigned char>(c)] = true;
  }
};
constexpr SeparatorTable kSeparators;
bool ends_value(char c) { return kSeparators.ends[static_cast<unsigned char>(c)]; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void end_of_file() { stop_end_of_input(); }

std::string item_message(const char* before, int item, const char* after) {
  return before + std::to_string(item) + after;
}

/// Converts one unquoted value's whole text into a target element.
void convert(std::string_view s, Kind kind, void* dest, int item) {
  switch (kind) {
    case Kind::int32:
    case Kind::int64: {
      const Conversion c = kind == Kind::int32 ? to_integer(s, *static_cast<std::int32_t*>(dest))
                                               : to_integer(s, *static_cast<std::int64_t*>(dest));
      if (c == Conversion::bad) stop_bad_answer(item_message("Bad integer for item ", item, " in list input"), item);
      if (c == Conversion::overflow) stop_bad_answer(item_message("Integer overflow while reading item ", item, ""), item);
      return;
    }
    case Kind::real:
      if (!to_real(s, *static_cast<double*>(dest)))
        stop_bad_answer(item_message("Bad real number in item ", item, " of list input"), item);
      return;
    case Kind::name:
      *static_cast<Name*>(dest) = Name(s);
      return;
  }
}

std::size_t element_size(Kind kind) {
  switch (kind) {
    case Kind::int32: return sizeof(std::int32_t);
    case Kind::int64: return sizeof(std::int64_t);
    case Kind::real: return sizeof(double);
    case Kind::name: return sizeof(Name);
  }
  return 0;
}

// -- the reader of one answer ---------------------------------------------

enum class Item { value, empty, slash };

class AnswerReader {
 public:
  explicit AnswerReader(Input& in) : in_(in) {}

  Item next(Kind kind, void* dest, int item);
  void drop_rest_of_line();

 private:
  /// Offset from pos() of the first byte at or after from that ends an
  /// unquoted value (or of the input's end), reading more as needed.
  std::size_t value_end(std::size_t from);
  /// A number in a form from_chars reads, ended by a separator inside the
  /// buffer: converted without first looking for its end. False leaves
  /// everything as it was, for the general path.
  bool read_plain_number(Kind kind, void* dest);
  /// The byte at pos() + offset, reading more as needed; -1 at the end.
  int peek(std::size_t offset = 0);
  Item read_quoted(void* dest, int item, bool remember);
  void repeat_into(Kind kind, void* dest, int item);

  Input& in_;
  /// Where the last D or Q exponent letter stood, counted from the first
  /// digit: the values of one answer are mostly laid out alike.
  std::size_t letter_hint_ = 0;
  bool after_value_ = false;  ///< a comma now separates rather than empties

  // A pending repeat count r*v: the values still to hand out.
  std::int64_t repeat_left_ = 0;
  bool repeat_empty_ = false;
  bool repeat_quoted_ = false;
  std::string repeat_text_;  ///< the unquoted value, or the quoted name's text
  Kind cached_kind_ = Kind::name;
  bool cached_ = false;
  alignas(double) unsigned char cached_value_[sizeof(Name)] = {};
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

bool AnswerReader::read_plain_number(Kind kind, void* dest) {
  const std::string_view s(in_.pos(), static_cast<std::size_t>(in_.end() - in_.pos()));
  std::size_t n = 0;
  switch (kind) {
    case Kind::real: {
      const std::size_t sign = s[0] == '-' || s[0] == '+' ? 1 : 0;
      double v;
      // Where the last value had its D or Q exponent, look for this one's
      // first, sparing a conversion of the mantissa alone.
      if (letter_hint_ > 0 && letter_hint_ < s.size() - sign) {
        n = leading_real_with_letter(s, sign + letter_hint_, v);
        if (n > 0 && n < s.size() && ends_value(s[n])) {
          *static_cast<double*>(dest) = v;
          break;
        }
      }
      n = leading_real(s, v);
      if (n == 0 || n == s.size()) return false;
      if (!ends_value(s[n])) {
        const std::size_t letter = n;
        n = leading_real_with_letter(s, letter, v);
        if (n == 0 || n == s.size() || !ends_value(s[n])) return false;
        letter_hint_ = letter - sign;
      }
      *static_cast<double*>(dest) = v;
      break;
    }
    case Kind::int32: {
      std::int32_t v;
      n = leading_integer(s, v);
      if (n == 0 || n == s.size() || !ends_value(s[n])) return false;
      *static_cast<std::int32_t*>(dest) = v;
      break;
    }
    case Kind::int64: {
      std::int64_t v;
      n = leading_integer(s, v);
      if (n == 0 || n == s.size() || !ends_value(s[n])) return false;
      *static_cast<std::int64_t*>(dest) = v;
      break;
    }
    case Kind::name:
      return false;
  }
  in_.advance(n);
  return true;
}

void AnswerReader::drop_rest_of_line() {
  for (;;) {
    const void* nl = std::memchr(in_.pos(), '\n', static_cast<std::size_t>(in_.end() - in_.pos()));
    if (nl != nullptr) {
      in_.set_pos(static_cast<const char*>(nl) + 1);
      return;
    }
    in_.set_pos(in_.end());
    if (!in_.more()) return;
  }
}

Item AnswerReader::read_quoted(void* dest, int item, bool remember) {
  const char quote = *in_.pos();
  in_.advance(1);
  std::string text;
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
    if (text.size() < kNameLength) text.push_back(static_cast<char>(c));
  }
  const int after = peek();
  if (after >= 0 && !ends_value(static_cast<char>(after)))
    stop_bad_answer(item_message("Invalid string input in item ", item, ""), item);
  if (dest != nullptr) *static_cast<Name*>(dest) = Name(text);
  if (remember) {
    repeat_quoted_ = true;
    repeat_text_ = std::move(text);
  }
  return Item::value;
}

void AnswerReader::repeat_into(Kind kind, void* dest, int item) {
  if (repeat_quoted_) {
    if (kind == Kind::name) {
      *static_cast<Name*>(dest) = Name(repeat_text_);
      return;
    }
    // A quoted text is no number.
    convert("'", kind, dest, item);
    return;
  }
  const std::size_t size = element_size(kind);
  if (!cached_ || cached_kind_ != kind) {
    convert(repeat_text_, kind, dest, item);
    std::memcpy(cached_value_, dest, size);
    cached_kind_ = kind;
    cached_ = true;
    return;
  }
  std::memcpy(dest, cached_value_, size);
}

Item AnswerReader::next(Kind kind, void* dest, int item) {
  if (repeat_left_ > 0) {
    --repeat_left_;
    if (repeat_empty_) return Item::empty;
    repeat_into(kind, dest, item);
    return Item::value;
  }
  // Find the start of the next value: blanks and line ends are skipped; a
  // comma after a value separates, anywhere else it stands for an empty value.
  for (;;) {
    const char* p = in_.pos();
    const char* const e = in_.end();
    while (p < e && (is_blank(*p) || *p == '\n')) ++p;
    in_.set_pos(p);
    if (p == e) {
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
    break;
  }
  after_value_ = true;
  if (kind == Kind::name) {
    if (*in_.pos() == '\'' || *in_.pos() == '"') return read_quoted(dest, item, false);
  } else if (read_plain_number(kind, dest)) {
    return Item::value;
  }

  const std::size_t end = value_end(0);
  const char* const b = in_.pos();
  std::size_t digits = 0;
  while (digits < end && is_digit(b[digits])) ++digits;
  if (digits == 0 || digits == end || b[digits] != '*') {
    convert(std::string_view(b, end), kind, dest, item);
    in_.advance(end);
    return Item::value;
  }

  // A repeat count r*: the count first, then r values or r empty values.
  std::int64_t r = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    r = r * 10 + (b[i] - '0');
    if (r > kMaxRepeat) stop_bad_answer(item_message("Repeat count overflow in item ", item, " of list input"), item);
  }
  if (r == 0) stop_bad_answer(item_message("Zero repeat count in item ", item, " of list input"), item);
  repeat_left_ = r - 1;
  repeat_quoted_ = false;
  cached_ = false;
  in_.advance(digits + 1);
  if (end == digits + 1) {
    repeat_empty_ = true;
    return Item::empty;
  }
  repeat_empty_ = false;
  if (kind == Kind::name && (*in_.pos() == '\'' || *in_.pos() == '"'))
    return read_quoted(dest, item, true);
  const std::size_t value_length = value_end(0);
  repeat_text_.assign(in_.pos(), value_length);
  in_.advance(value_length);
  convert(repeat_text_, kind, dest, item);
  std::memcpy(cached_value_, dest, element_size(kind));
  cached_kind_ = kind;
  cached_ = true;
  return Item::value;
}

}  // namespace

void read_answer(Input& in, std::span<const Target> targets) {
  AnswerReader reader(in);
  std::size_t total = 0;
  for (const Target& t : targets) total += t.count;
  if (total == 0) {
    // An answer without values still takes one line.
    if (in.at_eof()) end_of_file();
    reader.drop_rest_of_line();
    return;
  }
  int item = 0;
  for (const Target& t : targets) {
    auto* element = static_cast<unsigned char*>(t.first);
    const std::size_t size = element_size(t.kind);
    for (std::size_t i = 0; i < t.count; ++i, element += size) {
      if (item < std::numeric_limits<int>::max()) ++item;
      if (reader.next(t.kind, element, item) == Item::slash) {
        reader.drop_rest_of_line();
        return;
      }
    }
  }
  reader.drop_rest_of_line();
}

}  // namespace textio
