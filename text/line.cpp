#include "text/line.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace textio {

namespace {

/// n is never above width: every caller's longest text fits its field.
void right_align(const char* digits, std::size_t n, std::size_t width, char* out) {
  std::memset(out, ' ', width - n);
  std::memcpy(out + (width - n), digits, n);
}

/// An integer field is as wide as the longest text of its type (digits10
/// full digits, one more partial digit, the minus sign), so no value of
/// the type can overflow it.
template <class Int>
constexpr std::size_t kFieldWidth = std::numeric_limits<Int>::digits10 + 2;
static_assert(kFieldWidth<std::int32_t> == kIntWidth && kFieldWidth<std::int64_t> == kLongWidth);

template <class Int>
void int_field(Int v, char* out) {
  char digits[kFieldWidth<Int>];
  const auto r = std::to_chars(digits, digits + sizeof digits, v);
  right_align(digits, static_cast<std::size_t>(r.ptr - digits), kFieldWidth<Int>, out);
}

/// Exact powers of ten 10^0 .. 10^17 (all representable).
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                             1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};

}  // namespace

void format_int(std::int32_t v, char* out) { int_field(v, out); }
void format_int(std::int64_t v, char* out) { int_field(v, out); }

void format_real(double x, char* out) {
  char buf[48];
  std::size_t n = 0;
  std::size_t width = kRealWidth;  // fixed forms use 20 and add 5 blanks
  const double m = std::fabs(x);
  if (std::isnan(x)) {
    std::memcpy(buf, "NaN", 3);
    n = 3;
  } else if (std::isinf(x)) {
    n = x < 0 ? 9 : 8;
    std::memcpy(buf, x < 0 ? "-Infinity" : "Infinity", n);
  } else if (m == 0) {
    n = std::signbit(x) ? 19 : 18;
    std::memcpy(buf, std::signbit(x) ? "-0.0000000000000000" : "0.0000000000000000", n);
    width = 20;
  } else if (m < 0.1 || m >= 1e17) {
    // d.dddddddddddddddde+XX from to_chars, exponent rewritten as E+XXX
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 16);
    const char* e = static_cast<const char*>(std::memchr(buf, 'e', static_cast<std::size_t>(r.ptr - buf)));
    n = static_cast<std::size_t>(e - buf);
    const char sign = e[1];
    const char* exp_digits = e + 2;
    const std::size_t exp_len = static_cast<std::size_t>(r.ptr - exp_digits);
    char tail[5] = {'E', sign, '0', '0', '0'};
    std::memcpy(tail + 5 - exp_len, exp_digits, exp_len);
    std::memcpy(buf + n, tail, 5);
    n += 5;
  } else {
    int k = -1;  // power of ten of m: 10^k <= m < 10^(k+1)
    while (k < 16 && m >= kPow10[k + 1]) ++k;
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 16 - k);
    n = static_cast<std::size_t>(r.ptr - buf);
    if (k == 16) buf[n++] = '.';
    width = 20;
  }
  right_align(buf, n, width, out);
  if (width == 20) std::memset(out + 20, ' ', 5);
}

void LineBuilder::separate(bool is_text) {
  if (!(is_text && last_ == Last::text)) out_.push_back(' ');
  last_ = is_text ? Last::text : Last::number;
}

void LineBuilder::text(std::string_view s) {
  separate(true);
  out_.append(s);
}

void LineBuilder::int32(std::int32_t v) {
  separate(false);
  char f[kIntWidth];
  format_int(v, f);
  out_.append(f, kIntWidth);
}

void LineBuilder::int64(std::int64_t v) {
  separate(false);
  char f[kLongWidth];
  format_int(v, f);
  out_.append(f, kLongWidth);
}

void LineBuilder::real(double x) {
  separate(false);
  char f[kRealWidth];
  format_real(x, f);
  out_.append(f, kRealWidth);
}

}  // namespace textio
