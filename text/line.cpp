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

namespace {

/// x's field from its 17 significant digits and the power of ten of the
/// first, laid out as format_real lays it out; false where format_real's own
/// conversion shows other digits (a fixed-form value whose 17 digits round up
/// to the next power of ten), for format_real to make.
bool field_of_digits(double x, const char* digits, int exp10, char* out) {
  const double m = std::fabs(x);
  std::memset(out, ' ', kRealWidth);
  if (m < 0.1 || m >= 1e17) {
    // d.ddddddddddddddddE+XXX, the exponent as format_real writes it
    char exp_digits[8];
    const auto r = std::to_chars(exp_digits, exp_digits + sizeof exp_digits, exp10 < 0 ? -exp10 : exp10);
    const auto exp_len = static_cast<std::size_t>(r.ptr - exp_digits);
    if (exp_len > 3) return false;
    char* o = out + (std::signbit(x) ? 1 : 2);
    if (std::signbit(x)) *o++ = '-';
    *o++ = digits[0];
    *o++ = '.';
    std::memcpy(o, digits + 1, 16);
    o += 16;
    o[0] = 'E';
    o[1] = exp10 < 0 ? '-' : '+';
    o[2] = o[3] = o[4] = '0';
    std::memcpy(o + 5 - exp_len, exp_digits, exp_len);
    return true;
  }
  // format_real's k: 10^k <= m < 10^(k+1), -1 below 1, at most 16.
  if (exp10 < -1 || exp10 > 16) return false;
  if (exp10 < 0 ? m >= 1 : m < kPow10[exp10] || (exp10 < 16 && m >= kPow10[exp10 + 1])) return false;
  // Right-aligned in 20 positions: 17 digits and the point, or 0. before them.
  char* o = out + (exp10 < 0 ? 1 : 2) - (std::signbit(x) ? 1 : 0);
  if (std::signbit(x)) *o++ = '-';
  if (exp10 < 0) {
    *o++ = '0';
    *o++ = '.';
    std::memcpy(o, digits, 17);
    return true;
  }
  const auto before = static_cast<std::size_t>(exp10 + 1);
  for (std::size_t i = 0; i < 17; ++i) {
    if (i == before) *o++ = '.';
    *o++ = digits[i];
  }
  if (before == 17) *o = '.';
  return true;
}

}  // namespace

bool real_field_from_shortest(double x, std::string_view shortest, char* out) {
  // The significant digits of the shortest form and the power of ten of the
  // first: the closest to x of the fewest digits that read back as x. With 17
  // of them it is the closest 17-digit decimal, which format_real shows too
  // (17 digits always read back, and ties go to the even digit in both).
  if (shortest.size() < 17 || !std::isfinite(x) || (shortest[0] == '-') != std::signbit(x))
    return false;  // fewer than 17 digits
  const char* p = shortest.data() + (shortest[0] == '-' ? 1 : 0);
  const char* const end = shortest.data() + shortest.size();
  // The exponent: e+XX or e+XXX.
  const char* e = end[-4] == 'e' ? end - 4 : end[-5] == 'e' ? end - 5 : end;
  // A loop rather than memchr: the text is short, and this runs once a value.
  const char* dot = p;
  while (dot != e && *dot != '.') ++dot;
  if (dot == e) dot = nullptr;
  const std::size_t all = static_cast<std::size_t>(e - p) - (dot != nullptr ? 1 : 0);
  if (all < 17) return false;  // most values: fewer digits in all
  std::size_t lead = 0;        // zeros before the first significant digit
  const char* first = p;
  if (*p == '0') {  // 0.000ddd
    if (dot != p + 1) return false;
    first = dot + 1;
    lead = 1;
    while (first != e && *first == '0') ++first, ++lead;
  }
  std::size_t trail = 0;  // an integer's zeros after its shortest digits
  if (dot == nullptr && e == end)
    while (trail < all && e[-1 - static_cast<std::ptrdiff_t>(trail)] == '0') ++trail;
  if (all - lead - trail != 17) return false;
  char digits[17];
  if (dot != nullptr && dot > first) {
    const auto before = static_cast<std::size_t>(dot - first);
    std::memcpy(digits, first, before);
    std::memcpy(digits + before, dot + 1, 17 - before);
  } else {
    std::memcpy(digits, first, 17);
  }
  const std::size_t whole = static_cast<std::size_t>((dot != nullptr ? dot : e) - p);
  int exp10 = static_cast<int>(whole) - 1 - static_cast<int>(lead);
  if (e != end) {
    const char* from = e + 1;
    if (from != end && *from == '+') ++from;
    int by = 0;
    const auto r = std::from_chars(from, end, by);
    if (r.ec != std::errc{} || r.ptr != end) return false;
    exp10 += by;
  }
  return field_of_digits(x, digits, exp10, out);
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
