#pragma once
/// Number conversions of the answer reader, on text alone: no input, no
/// separators, no stops. The reader finds where a value ends; these turn
/// its text into a 4-byte or 8-byte integer or a double.

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace textio {

enum class Conversion { ok, bad, overflow };

/// [+|-] digits and nothing else; out is set only when ok.
Conversion to_integer(std::string_view s, std::int32_t& out);
Conversion to_integer(std::string_view s, std::int64_t& out);

/// The parts of a double's text, found by scan_real and turned into a
/// value by to_double: scanning apart from conversion.
struct RealText {
  enum class Form { number, infinity, nan };
  Form form = Form::number;
  bool negative = false;
  std::string_view mantissa;     ///< digits with their point, as written
  std::string_view int_digits;   ///< the digits before the point
  std::string_view frac_digits;  ///< the digits after it
  std::string_view exp_digits;   ///< empty when there is no exponent
  bool exp_negative = false;
};

/// [+|-] digits [. digits] (one digit at least) and an optional exponent:
/// a letter E, D or Q in either case, then [+|-] digits; or a sign directly
/// followed by digits (1.5+3). Or the words Inf, Infinity, NaN in any case,
/// signed or not. Nothing when s is not such a text.
std::optional<RealText> scan_real(std::string_view s);
/// The nearest double; too large gives an infinity, too small a zero, each
/// with the sign of the text. False only when from_chars cannot read the
/// text rebuilt in its own form.
bool to_double(const RealText& t, double& out);
/// scan_real, then to_double; out is set only when true.
bool to_real(std::string_view s, double& out);

// -- values read where they lie in the input buffer ------------------------
// s runs from the first byte of a value to the end of what is buffered; the
// end of the value is not known yet. These read only the forms from_chars
// reads (a "+" is let through before a digit, or for doubles a point) and
// return the length read, or 0 when s does not start with such a number,
// when it does not fit its type, or when a double is not finite. The caller
// checks that a separator follows; any other case goes to the conversions
// above once the value's end is known, which judge it in full.

/// [+|-] digits. Defined here so that the reader's loop over the integers
/// of an answer has no call but from_chars itself.
template <class Int>
  requires std::same_as<Int, std::int32_t> || std::same_as<Int, std::int64_t>
std::size_t leading_integer(std::string_view s, Int& out) {
  const bool plus = s.size() > 1 && s[0] == '+' && s[1] >= '0' && s[1] <= '9';
  Int v;
  const auto r = std::from_chars(s.data() + (plus ? 1 : 0), s.data() + s.size(), v);
  if (r.ec != std::errc{}) return 0;
  out = v;
  return static_cast<std::size_t>(r.ptr - s.data());
}
/// [+|-] digits [. digits] [E [+|-] digits]. Defined here for the same
/// reason.
inline std::size_t leading_real(std::string_view s, double& out) {
  const bool plus = s.size() > 1 && s[0] == '+' && ((s[1] >= '0' && s[1] <= '9') || s[1] == '.');
  double v;
  const auto r =
      std::from_chars(s.data() + (plus ? 1 : 0), s.data() + s.size(), v, std::chars_format::general);
  // Infinities and NaNs come here only from the words, which to_real reads
  // by their own rule.
  if (r.ec != std::errc{} || !std::isfinite(v)) return 0;
  out = v;
  return static_cast<std::size_t>(r.ptr - s.data());
}
/// s[letter] is a D or Q exponent letter after a plain mantissa, followed
/// by [+|-] digits: the whole read as with E.
std::size_t leading_real_with_letter(std::string_view s, std::size_t letter, double& out);

}  // namespace textio
