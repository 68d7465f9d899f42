#pragma once
/// For tests and fuzzers only: independent readings and writings of
/// numbers to hold the conversions and the double field against, and
/// random texts of doubles.
///
/// Reading: the grammar is a regular expression, the value comes from the
/// C library (strtod_l and strtoll_l in the "C" locale) after the exponent
/// is rewritten in the form it reads (1.5D+3 and 1.5+3 as 1.5e+3). Texts
/// longer than kReferenceMaxLength are beyond what the regular expression
/// engine's recursion can take.
/// Writing: the 17 significant digits and the power of ten come from
/// snprintf("%.16e"); the form, the point and the padding are laid out by
/// the rules of the double field.

#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <string_view>

#include "text/convert.h"

namespace textio {

inline constexpr std::size_t kReferenceMaxLength = 1000;

inline locale_t c_locale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t{});
  return loc;
}

/// The double a text stands for, or nothing when it is not a double's text.
inline std::optional<double> reference_real(std::string_view text) {
  static const std::regex grammar(
      "([+-]?)(?:(inf|infinity|nan)|([0-9]+[.]?[0-9]*|[.][0-9]+)(?:[edq]([+-]?[0-9]+)|([+-][0-9]+))?)",
      std::regex::ECMAScript | std::regex::icase | std::regex::optimize);
  const std::string s(text);
  std::smatch m;
  if (!std::regex_match(s, m, grammar)) return std::nullopt;
  std::string c_text = m[1].str();
  if (m[2].matched) {
    c_text += m[2].str();
  } else {
    c_text += m[3].str();
    if (m[4].matched) c_text += "e" + m[4].str();
    if (m[5].matched) c_text += "e" + m[5].str();
  }
  char* end = nullptr;
  const double v = strtod_l(c_text.c_str(), &end, c_locale());
  if (end != c_text.c_str() + c_text.size()) return std::nullopt;
  return v;
}

template <class Int>
struct IntegerReference {
  Conversion result;
  Int value;
};

/// What a text gives as an integer of type Int.
template <class Int>
IntegerReference<Int> reference_integer(std::string_view text) {
  static const std::regex grammar("[+-]?[0-9]+", std::regex::ECMAScript | std::regex::optimize);
  const std::string s(text);
  if (!std::regex_match(s, grammar)) return {Conversion::bad, 0};
  char* end = nullptr;
  errno = 0;
  const long long v = strtoll_l(s.c_str(), &end, 10, c_locale());
  if (errno == ERANGE || v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max())
    return {Conversion::overflow, 0};
  return {Conversion::ok, static_cast<Int>(v)};
}

/// A random double's text, and the same in the form strtod reads.
struct RandomReal {
  std::string text;
  std::string c_text;
};

/// A sign or none; digits before and after an optional point (from none
/// to hundreds, leading zeros too); an exponent as E, D or Q in either
/// case with or without a sign, as a sign alone, or none, reaching past
/// both ends of the double range.
inline RandomReal random_real(std::mt19937_64& rng) {
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  const auto digits = [&](std::size_t n) {
    std::string d;
    const bool zeros = pick(4) == 0;
    for (std::size_t i = 0; i < n; ++i)
      d.push_back(zeros && i < n / 2 ? '0' : static_cast<char>('0' + pick(10)));
    return d;
  };
  static const std::size_t lengths[] = {0, 1, 1, 2, 3, 5, 8, 15, 16, 17, 18, 19, 20, 25, 40, 100, 770};
  std::string mantissa;
  const std::size_t sign = pick(4);
  if (sign == 2) mantissa += '+';
  if (sign == 3) mantissa += '-';
  std::string int_part = digits(lengths[pick(std::size(lengths))]);
  const std::string frac_part = digits(lengths[pick(std::size(lengths))]);
  if (int_part.empty() && frac_part.empty()) int_part = digits(1 + pick(3));
  mantissa += int_part;
  if (pick(3) != 0) mantissa += '.';
  mantissa += frac_part;
  RandomReal r{mantissa, mantissa};
  if (pick(5) == 0) return r;
  std::string exponent;
  const std::size_t exp_sign = pick(3);
  if (exp_sign == 1) exponent += '+';
  if (exp_sign == 2) exponent += '-';
  exponent += std::string(pick(4) == 0 ? pick(3) : 0, '0');
  exponent += std::to_string(pick(8) == 0 ? pick(100000) : pick(400));
  if (pick(4) == 0) {  // a sign alone
    if (exp_sign == 0) exponent.insert(0, 1, '+');
    r.text += exponent;
  } else {
    r.text += "eEdDqQ"[pick(6)] + exponent;
  }
  r.c_text += 'e' + exponent;
  return r;
}

/// The 25-position field of a double, laid out from snprintf's digits.
inline std::string reference_field(double x) {
  const auto blanks = [](std::size_t n) { return std::string(n, ' '); };
  const auto right = [&](const std::string& s, std::size_t width) {
    return blanks(width - s.size()) + s;
  };
  if (std::isnan(x)) return right("NaN", 25);
  if (std::isinf(x)) return right(x < 0 ? "-Infinity" : "Infinity", 25);
  const std::string sign = std::signbit(x) ? "-" : "";
  if (x == 0) return right(sign + "0.0000000000000000", 20) + blanks(5);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.16e", std::fabs(x));
  const std::string e(buf);  // d.dddddddddddddddde[+-]dd[d]
  const std::string digits = e.substr(0, 1) + e.substr(2, 16);
  const int power = std::stoi(e.substr(19));
  const double m = std::fabs(x);
  if (m < 0.1 || m >= 1e17) {
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%03d", power < 0 ? '-' : '+', std::abs(power));
    return right(sign + digits.substr(0, 1) + "." + digits.substr(1) + exponent, 25);
  }
  const std::string fixed = power < 0 ? "0." + digits
                                      : digits.substr(0, static_cast<std::size_t>(power) + 1) + "." +
                                            digits.substr(static_cast<std::size_t>(power) + 1);
  return right(sign + fixed, 20) + blanks(5);
}

}  // namespace textio
