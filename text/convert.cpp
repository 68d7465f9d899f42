/*
 * Converts the text of one value to an integer or a double, with std::from_chars doing the
 * arithmetic. Integers are checked for form first and then converted. Doubles try from_chars
 * directly; what it refuses, such as a D exponent, a bare signed exponent or a value out of range,
 * is split into parts by scan_real and rebuilt by to_double. A separate reader takes a D or Q
 * number from the start of a longer buffer.
 */
#include "text/convert.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace textio {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// E is left out because from_chars reads it itself; these letters must be replaced by e first.
bool is_other_exponent_letter(char c) { return c == 'd' || c == 'D' || c == 'q' || c == 'Q'; }

// lower must already be in lower case. Folding covers ASCII letters only and so does not depend on
// the locale.
bool equals_lower(std::string_view s, std::string_view lower) {
  if (s.size() != lower.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

/// Power of ten of the leading digit of the text's value, for telling an
/// overflow from an underflow; saturates far beyond the double range.
std::int64_t decimal_magnitude(const RealText& t) {
  // The caller uses only the sign of the result: 1e999 gives 999 + 1 = 1000, an overflow, and
  // 0.001e-400 gives -400 - 2 = -402, an underflow.
  std::int64_t e = 0;
  for (const char c : t.exp_digits) {
    e = e * 10 + (c - '0');
    // Stopping here keeps e near 10^9 at most, however many exponent digits there are.
    if (e > 100000000) break;
  }
  if (t.exp_negative) e = -e;
  std::size_t lead = 0;
  while (lead < t.int_digits.size() && t.int_digits[lead] == '0') ++lead;
  if (lead < t.int_digits.size()) return e + static_cast<std::int64_t>(t.int_digits.size() - lead);
  std::size_t z = 0;
  while (z < t.frac_digits.size() && t.frac_digits[z] == '0') ++z;
  return e - static_cast<std::int64_t>(z);
}

// The form is checked before from_chars runs, so its one remaining way to fail is a value out of
// range, reported as overflow. from_chars leaves out unchanged when it fails.
template <class Int>
Conversion integer(std::string_view s, Int& out) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i == s.size()) return Conversion::bad;
  for (std::size_t j = i; j < s.size(); ++j)
    if (!is_digit(s[j])) return Conversion::bad;
  // s is not empty here, since the check above has returned for it. A minus stays, because
  // from_chars reads that sign.
  const char* b = s.data() + (s[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(b, s.data() + s.size(), out);
  return r.ec == std::errc{} ? Conversion::ok : Conversion::overflow;
}

/// from_chars takes no plus sign: the offset past one that it may skip.
std::size_t skippable_plus(std::string_view s, bool point_too) {
  // The character after the plus is checked because +-1 with its plus skipped would be read as -1.
  return s.size() > 1 && s[0] == '+' && (is_digit(s[1]) || (point_too && s[1] == '.')) ? 1 : 0;
}

}  // namespace

Conversion to_integer(std::string_view s, std::int32_t& out) { return integer(s, out); }
Conversion to_integer(std::string_view s, std::int64_t& out) { return integer(s, out); }

// The views in the result point into s, so its bytes must outlive the RealText.
std::optional<RealText> scan_real(std::string_view s) {
  if (s.empty()) return std::nullopt;
  RealText t;
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') t.negative = s[i++] == '-';
  const std::string_view rest = s.substr(i);
  if (equals_lower(rest, "inf") || equals_lower(rest, "infinity")) {
    t.form = RealText::Form::infinity;
    return t;
  }
  if (equals_lower(rest, "nan")) {
    t.form = RealText::Form::nan;
    return t;
  }
  const std::size_t int_begin = i;
  while (i < s.size() && is_digit(s[i])) ++i;
  t.int_digits = s.substr(int_begin, i - int_begin);
  if (i < s.size() && s[i] == '.') {
    const std::size_t frac_begin = ++i;
    while (i < s.size() && is_digit(s[i])) ++i;
    t.frac_digits = s.substr(frac_begin, i - frac_begin);
  }
  // One side of the point may be empty, as in 5. or .5, but not both: a lone point and e5 end
  // here.
  if (t.int_digits.empty() && t.frac_digits.empty()) return std::nullopt;
  t.mantissa = s.substr(int_begin, i - int_begin);
  if (i < s.size()) {
    const char c = s[i];
    // With no letter the sign is not consumed here but by the next line, so 1.5+3 and 1.5e+3 give
    // the same parts.
    if (c == 'e' || c == 'E' || is_other_exponent_letter(c)) ++i;
    else if (c != '+' && c != '-') return std::nullopt;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) t.exp_negative = s[i++] == '-';
    const std::size_t exp_begin = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    // Rejects an exponent without digits, as in 1e+, and anything after it, as in 1e5d3.
    if (i == exp_begin || i != s.size()) return std::nullopt;
    t.exp_digits = s.substr(exp_begin);
  }
  return t;
}

bool to_double(const RealText& t, double& out) {
  switch (t.form) {
    case RealText::Form::infinity:
      out = t.negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
      return true;
    case RealText::Form::nan:
      // copysign sets the sign bit, so -nan keeps its sign.
      out = std::copysign(std::numeric_limits<double>::quiet_NaN(), t.negative ? -1.0 : 1.0);
      return true;
    case RealText::Form::number:
      break;
  }
  // Rebuilt in the one form from_chars reads: [-] mantissa [e [-] digits].
  std::string text;
  // The 3 is room for the two signs and the e.
  text.reserve(t.mantissa.size() + t.exp_digits.size() + 3);
  if (t.negative) text.push_back('-');
  text.append(t.mantissa);
  if (!t.exp_digits.empty()) {
    text.push_back('e');
    if (t.exp_negative) text.push_back('-');
    text.append(t.exp_digits);
  }
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  // from_chars reports overflow and underflow with the same code and leaves v alone, so the text
  // itself must tell which it was.
  if (r.ec == std::errc::result_out_of_range) {
    // Too large becomes an infinity, too small a zero, each with its sign.
    v = decimal_magnitude(t) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    if (t.negative) v = -v;
  } else if (r.ec != std::errc{} || r.ptr != text.data() + text.size()) {
    return false;
  }
  out = v;
  return true;
}

bool to_real(std::string_view s, double& out) {
  if (s.empty()) return false;
  // Common case: the text is already in the form from_chars reads.
  if (s[0] != '+' || skippable_plus(s, true) != 0) {
    const char* const e = s.data() + s.size();
    double v;
    const auto r = std::from_chars(s.data() + (s[0] == '+' ? 1 : 0), e, v, std::chars_format::general);
    // from_chars also reads words, among them nan(1), which scan_real does not accept; the finite
    // test leaves words to scan_real.
    if (r.ec == std::errc{} && r.ptr == e && std::isfinite(v)) {
      out = v;
      return true;
    }
  }
  const std::optional<RealText> t = scan_real(s);
  return t.has_value() && to_double(*t, out);
}


std::size_t leading_real_with_letter(std::string_view s, std::size_t letter, double& out) {
  const std::size_t begin = skippable_plus(s, true);
  // letter is an index into s. One at or before begin leaves no mantissa, as in D2.
  if (letter <= begin || letter >= s.size() || !is_other_exponent_letter(s[letter])) return 0;
  std::size_t x = letter + 1;
  if (x < s.size() && (s[x] == '+' || s[x] == '-')) ++x;
  const std::size_t digits = x;
  while (x < s.size() && is_digit(s[x])) ++x;
  if (x == digits) return 0;
  const char* const b = s.data() + begin;
  char text[64];
  const std::size_t n = x - begin;
  if (n > sizeof text) return 0;
  // A copy of fixed size compiles to a few moves, no call.
  if (n <= 32 && s.size() - begin >= 32) std::memcpy(text, b, 32);
  else std::memcpy(text, b, n);
  // text starts after a skipped plus, so the index shifts: in +1.5q-1 letter 4 is text[3].
  text[letter - begin] = 'e';
  // Read whole, the text is a plain mantissa and this exponent: a second
  // exponent (1e5d3), a word or a separator before the letter would stop
  // from_chars.
  double v;
  const auto r = std::from_chars(text, text + n, v, std::chars_format::general);
  if (r.ec != std::errc{} || r.ptr != text + n || !std::isfinite(v)) return 0;
  out = v;
  // x counts from the start of s, a skipped plus included, so +1.5q-1 gives 7.
  return x;
}

}  // namespace textio
