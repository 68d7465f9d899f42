#include "textio/reader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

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

// -- conversions of one unquoted value -----------------------------------

enum class Parsed { ok, bad, overflow };

template <class Int>
Parsed parse_integer(std::string_view s, Int& out) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i == s.size()) return Parsed::bad;
  for (std::size_t j = i; j < s.size(); ++j)
    if (!is_digit(s[j])) return Parsed::bad;
  const char* b = s.data() + (s[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(b, s.data() + s.size(), out);
  return r.ec == std::errc{} ? Parsed::ok : Parsed::overflow;
}

bool equals_lower(std::string_view s, std::string_view lower) {
  if (s.size() != lower.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

/// Power of ten of the leading digit of mantissa * 10^exponent, for telling
/// an overflow from an underflow; saturates far beyond the double range.
std::int64_t decimal_magnitude(std::string_view int_digits, std::string_view frac_digits,
                               std::string_view exp_digits, bool exp_negative) {
  std::int64_t e = 0;
  for (const char c : exp_digits) {
    e = e * 10 + (c - '0');
    if (e > 100000000) break;
  }
  if (exp_negative) e = -e;
  std::size_t lead = 0;
  while (lead < int_digits.size() && int_digits[lead] == '0') ++lead;
  if (lead < int_digits.size()) return e + static_cast<std::int64_t>(int_digits.size() - lead);
  std::size_t z = 0;
  while (z < frac_digits.size() && frac_digits[z] == '0') ++z;
  return e - static_cast<std::int64_t>(z);
}

/// Doubles: [sign] digits [. digits] [exponent], the exponent a letter E, D
/// or Q with optional sign and digits, or a sign and digits; or the words
/// Inf, Infinity, NaN in any case.
bool parse_real(std::string_view s, double& out) {
  if (s.empty()) return false;
  const char* const e = s.data() + s.size();
  // Common case: the value is already in the form from_chars reads.
  if (s[0] != '+' || (s.size() > 1 && (is_digit(s[1]) || s[1] == '.'))) {
    const char* b = s.data() + (s[0] == '+' ? 1 : 0);
    double v;
    const auto r = std::from_chars(b, e, v, std::chars_format::general);
    if (r.ec == std::errc{} && r.ptr == e && std::isfinite(v)) {
      out = v;
      return true;
    }
  }
  std::size_t i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  const std::string_view rest = s.substr(i);
  if (equals_lower(rest, "inf") || equals_lower(rest, "infinity")) {
    out = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  if (equals_lower(rest, "nan")) {
    out = std::copysign(std::numeric_limits<double>::quiet_NaN(), negative ? -1.0 : 1.0);
    return true;
  }
  const std::size_t int_begin = i;
  while (i < s.size() && is_digit(s[i])) ++i;
  const std::string_view int_digits = s.substr(int_begin, i - int_begin);
  std::string_view frac_digits;
  if (i < s.size() && s[i] == '.') {
    const std::size_t frac_begin = ++i;
    while (i < s.size() && is_digit(s[i])) ++i;
    frac_digits = s.substr(frac_begin, i - frac_begin);
  }
  if (int_digits.empty() && frac_digits.empty()) return false;
  const std::size_t mantissa_end = i;
  bool exp_negative = false;
  std::string_view exp_digits;
  if (i < s.size()) {
    const char c = s[i];
    if (c == 'e' || c == 'E' || c == 'd' || c == 'D' || c == 'q' || c == 'Q') ++i;
    else if (c != '+' && c != '-') return false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
    const std::size_t exp_begin = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    if (i == exp_begin || i != s.size()) return false;
    exp_digits = s.substr(exp_begin);
  }
  std::string text;
  text.reserve(s.size() + 3);
  if (negative) text.push_back('-');
  text.append(s.substr(int_begin, mantissa_end - int_begin));
  if (!exp_digits.empty()) {
    text.push_back('e');
    if (exp_negative) text.push_back('-');
    text.append(exp_digits);
  }
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large becomes an infinity, too small a zero, each with its sign.
    const bool overflow = decimal_magnitude(int_digits, frac_digits, exp_digits, exp_negative) > 0;
    v = overflow ? std::numeric_limits<double>::infinity() : 0.0;
    if (negative) v = -v;
  } else if (r.ec != std::errc{} || r.ptr != text.data() + text.size()) {
    return false;
  }
  out = v;
  return true;
}

/// Converts one unquoted value into a target element.
void convert(std::string_view s, Kind kind, void* dest, int item) {
  switch (kind) {
    case Kind::int32:
    case Kind::int64: {
      const Parsed p = kind == Kind::int32 ? parse_integer(s, *static_cast<std::int32_t*>(dest))
                                           : parse_integer(s, *static_cast<std::int64_t*>(dest));
      if (p == Parsed::bad) stop_bad_answer(item_message("Bad integer for item ", item, " in list input"), item);
      if (p == Parsed::overflow) stop_bad_answer(item_message("Integer overflow while reading item ", item, ""), item);
      return;
    }
    case Kind::real:
      if (!parse_real(s, *static_cast<double*>(dest)))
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
  /// A number in the form from_chars reads whole, ended by a separator
  /// inside the buffer: converted without first looking for its end.
  /// False leaves everything as it was, for the general path.
  bool read_plain_number(Kind kind, void* dest);
  /// A mantissa [b, m) that from_chars read, followed at m by a D or Q
  /// exponent: the value read as with E into v. Returns the end of the
  /// value, or null for anything the general path must judge.
  const char* read_other_exponent(const char* b, const char* m, double& v);
  /// The byte at pos() + offset, reading more as needed; -1 at the end.
  int peek(std::size_t offset = 0);
  Item read_quoted(void* dest, int item, bool remember);
  void repeat_into(Kind kind, void* dest, int item);

  Input& in_;
  std::ptrdiff_t other_exponent_at_ = 0;  ///< of the last D or Q exponent, after the sign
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

const char* AnswerReader::read_other_exponent(const char* b, const char* m, double& v) {
  const char* const e = in_.end();
  const char c = *m;
  if (c != 'd' && c != 'D' && c != 'q' && c != 'Q') return nullptr;
  const char* x = m + 1;
  if (x < e && (*x == '+' || *x == '-')) ++x;
  const char* const digits = x;
  while (x < e && is_digit(*x)) ++x;
  if (x == digits || x == e || !ends_value(*x)) return nullptr;
  char text[64];
  const std::size_t n = static_cast<std::size_t>(x - b);
  if (n > sizeof text) return nullptr;
  // A copy of fixed size compiles to a few moves, no call.
  if (n <= 32 && e - b >= 32) std::memcpy(text, b, 32);
  else std::memcpy(text, b, n);
  text[m - b] = 'e';
  // Read whole, the text is a plain mantissa and this exponent: a second
  // exponent (1e5d3), a word or a separator before m would stop from_chars.
  double value;
  const auto r = std::from_chars(text, text + n, value, std::chars_format::general);
  if (r.ec != std::errc{} || r.ptr != text + n || !std::isfinite(value)) return nullptr;
  v = value;
  return x;
}

bool AnswerReader::read_plain_number(Kind kind, void* dest) {
  const char* p = in_.pos();
  const char* const e = in_.end();
  // from_chars takes no plus sign; a plus before anything but a digit or a
  // point is left to the general path.
  if (*p == '+' && e - p > 1 && (is_digit(p[1]) || (kind == Kind::real && p[1] == '.'))) ++p;
  std::from_chars_result r{p, std::errc{}};
  switch (kind) {
    case Kind::real: {
      double v;
      // The values of one answer are mostly laid out alike: where the last
      // one had its D or Q exponent, look for this one's first, sparing a
      // conversion of the mantissa alone.
      const char* const digits = p + (*p == '-' ? 1 : 0);
      if (other_exponent_at_ > 0 && other_exponent_at_ < e - digits) {
        const char* end = read_other_exponent(p, digits + other_exponent_at_, v);
        if (end != nullptr) {
          *static_cast<double*>(dest) = v;
          in_.set_pos(end);
          return true;
        }
      }
      r = std::from_chars(p, e, v, std::chars_format::general);
      // Infinities and NaNs come here only from the words, which the
      // general path reads by their own rule.
      if (r.ec != std::errc{} || r.ptr == e || !std::isfinite(v)) return false;
      if (!ends_value(*r.ptr)) {
        const char* const letter = r.ptr;
        r.ptr = read_other_exponent(p, letter, v);
        if (r.ptr == nullptr) return false;
        other_exponent_at_ = letter - digits;
      }
      *static_cast<double*>(dest) = v;
      break;
    }
    case Kind::int32: {
      std::int32_t v;
      r = std::from_chars(p, e, v);
      if (r.ec != std::errc{} || r.ptr == e || !ends_value(*r.ptr)) return false;
      *static_cast<std::int32_t*>(dest) = v;
      break;
    }
    case Kind::int64: {
      std::int64_t v;
      r = std::from_chars(p, e, v);
      if (r.ec != std::errc{} || r.ptr == e || !ends_value(*r.ptr)) return false;
      *static_cast<std::int64_t*>(dest) = v;
      break;
    }
    case Kind::name:
      return false;
  }
  in_.set_pos(r.ptr);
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
