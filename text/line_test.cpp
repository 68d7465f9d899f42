#include "text/line.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "tests/number_reference.h"
#include "text/answer_text.h"

namespace textio {
namespace {

std::string field(double x) {
  char f[kRealWidth];
  format_real(x, f);
  return std::string(f, kRealWidth);
}

std::string blanks(std::size_t n) { return std::string(n, ' '); }

TEST(RealField, WorkedExamples) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double x;
    std::string want;
  } cases[] = {
      {1.5, blanks(2) + "1.5000000000000000" + blanks(5)},
      {-2.5, blanks(1) + "-2.5000000000000000" + blanks(5)},
      {0.0, blanks(2) + "0.0000000000000000" + blanks(5)},
      {-0.0, blanks(1) + "-0.0000000000000000" + blanks(5)},
      {0.1, blanks(1) + "0.10000000000000001" + blanks(5)},
      {-0.1, "-0.10000000000000001" + blanks(5)},
      {2.0 / 3.0, blanks(1) + "0.66666666666666663" + blanks(5)},
      {0.05, blanks(2) + "5.0000000000000003E-002"},
      {0.00001, blanks(2) + "1.0000000000000001E-005"},
      {90, blanks(2) + "90.000000000000000" + blanks(5)},
      {1000, blanks(2) + "1000.0000000000000" + blanks(5)},
      {123456.789, blanks(2) + "123456.78900000000" + blanks(5)},
      {1e16, blanks(2) + "10000000000000000." + blanks(5)},
      {12345678901234567.0, blanks(2) + "12345678901234568." + blanks(5)},
      {1e17, blanks(2) + "1.0000000000000000E+017"},
      {1e20, blanks(2) + "1.0000000000000000E+020"},
      {-1e-300, blanks(1) + "-1.0000000000000000E-300"},
      {std::numeric_limits<double>::denorm_min(), blanks(2) + "4.9406564584124654E-324"},
      {std::numeric_limits<double>::quiet_NaN(), blanks(22) + "NaN"},
      {inf, blanks(17) + "Infinity"},
      {-inf, blanks(16) + "-Infinity"},
      // the edges of the fixed form
      {std::nextafter(0.1, 0.0), blanks(2) + "9.9999999999999992E-002"},
      {std::nextafter(1e17, 0.0), blanks(2) + "99999999999999984." + blanks(5)},
      {std::nextafter(1.0, 0.0), blanks(1) + "0.99999999999999989" + blanks(5)},
      {-1.7976931348623157e308, blanks(1) + "-1.7976931348623157E+308"},
  };
  for (const auto& c : cases) EXPECT_EQ(field(c.x), c.want) << c.x;
}

/// The 17 significant digits written read back as the same double.
TEST(RealField, RoundTripsRandomDoubles) {
  std::mt19937_64 rng(20261216);
  for (int i = 0; i < 200000; ++i) {
    double x;
    const std::uint64_t bits = rng();
    std::memcpy(&x, &bits, sizeof x);
    if (!std::isfinite(x)) continue;
    const std::string f = field(x);
    ASSERT_EQ(f.size(), kRealWidth);
    const auto first = f.find_first_not_of(' ');
    const auto last = f.find_last_not_of(' ');
    std::string text = f.substr(first, last - first + 1);
    if (auto e = text.find('E'); e != std::string::npos) text[e] = 'e';
    double back = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(r.ec, std::errc{}) << text;
    ASSERT_EQ(r.ptr, text.data() + text.size()) << text;
    ASSERT_EQ(std::memcmp(&back, &x, sizeof x), 0) << text;
  }
}

template <class Int>
concept HasIntField = requires(Int v, char* out) { format_int(v, out); };
template <class Int>
concept TakesAWidth = requires(Int v, char* out) { format_int(v, kIntWidth, out); };
// Each type has the one field all its values fit; no width can be asked.
static_assert(HasIntField<std::int32_t> && HasIntField<std::int64_t>);
static_assert(!HasIntField<std::int16_t> && !HasIntField<std::uint64_t> && !HasIntField<double>);
static_assert(!TakesAWidth<std::int64_t>);

/// Every value fills its field exactly, the longest ones included, and
/// nothing beyond it is written.
TEST(IntField, ExtremesFillTheFieldAndNoMore) {
  const auto field = [](auto v, std::size_t width) {
    std::string buf(32, '#');
    format_int(v, buf.data());
    EXPECT_EQ(buf.substr(width), std::string(32 - width, '#')) << v;
    return buf.substr(0, width);
  };
  using I32 = std::numeric_limits<std::int32_t>;
  using I64 = std::numeric_limits<std::int64_t>;
  EXPECT_EQ(field(I32::min(), kIntWidth), "-2147483648");
  EXPECT_EQ(field(I32::max(), kIntWidth), " 2147483647");
  EXPECT_EQ(field(std::int32_t{0}, kIntWidth), blanks(10) + "0");
  EXPECT_EQ(field(std::int32_t{-7}, kIntWidth), blanks(9) + "-7");
  EXPECT_EQ(field(I64::min(), kLongWidth), "-9223372036854775808");
  EXPECT_EQ(field(I64::max(), kLongWidth), " 9223372036854775807");
  EXPECT_EQ(field(std::int64_t{100000}, kLongWidth), blanks(14) + "100000");
}

/// Random bit patterns (every exponent, subnormals too) against the
/// reference.
TEST(RealField, AsTheReferenceOnRandomDoubles) {
  std::mt19937_64 rng(20240614);
  for (int i = 0; i < 300000; ++i) {
    double x;
    const std::uint64_t bits = rng();
    std::memcpy(&x, &bits, sizeof x);
    ASSERT_EQ(field(x), reference_field(x)) << std::hexfloat << x;
  }
}

/// A few neighbours on each side of every power of ten a double can come
/// near, of the form boundaries 0.1 and 10^17, and of the smallest and
/// largest doubles; then values with few binary digits, whose decimal
/// expansion can end exactly halfway at the last digit shown.
TEST(RealField, AsTheReferenceNearPowersOfTenAndTies) {
  const auto around = [](double center) {
    double x = center;
    for (int i = 0; i < 4; ++i) x = std::nextafter(x, 0.0);
    for (int i = 0; i < 9; ++i, x = std::nextafter(x, std::numeric_limits<double>::infinity())) {
      ASSERT_EQ(field(x), reference_field(x)) << std::hexfloat << x;
      ASSERT_EQ(field(-x), reference_field(-x)) << std::hexfloat << -x;
    }
  };
  for (int k = -323; k <= 308; ++k) {
    char text[16];
    std::snprintf(text, sizeof text, "1e%d", k);
    around(std::strtod(text, nullptr));
  }
  for (const double x : {0.1, 1e17, std::numeric_limits<double>::denorm_min(),
                         std::numeric_limits<double>::min(), std::numeric_limits<double>::max()})
    around(x);
  std::mt19937_64 rng(20240615);
  for (int i = 0; i < 100000; ++i) {
    // An odd integer of up to 55 bits over a power of two, as many of the
    // halfway cases are.
    const auto m = static_cast<double>((rng() >> (9 + rng() % 40)) | 1);
    const double x = std::ldexp(m, static_cast<int>(rng() % 200) - 100);
    ASSERT_EQ(field(x), reference_field(x)) << std::hexfloat << x;
  }
}

/// The field laid out from the shortest text, where that has 17 significant
/// digits, is format_real's own: on random bit patterns, values as a model
/// holds them, integers about 2^52 and beyond, around every power of ten and
/// the form boundaries, and on the halfway cases.
TEST(RealField, FromTheShortestTextAsFormatReal) {
  std::size_t laid_out = 0;
  const auto same = [&laid_out](double x) {
    char text[kRealText];
    char f[kRealWidth];
    if (!real_field_from_shortest(x, real_text(x, text), f)) return;
    ++laid_out;
    ASSERT_EQ(std::string(f, kRealWidth), field(x)) << std::hexfloat << x;
  };
  std::mt19937_64 rng(20261218);
  for (int i = 0; i < 300000; ++i) {
    double x;
    const std::uint64_t bits = rng();
    std::memcpy(&x, &bits, sizeof x);
    same(x);
  }
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int i = 0; i < 300000; ++i) same(unit(rng) * std::pow(10.0, static_cast<int>(rng() % 40) - 20));
  for (int i = 0; i < 100000; ++i) same(static_cast<double>(rng() >> (rng() % 20)));  // 2^44 to 2^64
  for (int k = -323; k <= 308; ++k) {
    double x = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
    for (int j = 0; j < 4; ++j) x = std::nextafter(x, 0.0);
    for (int j = 0; j < 9; ++j, x = std::nextafter(x, 1e308)) {
      same(x);
      same(-x);
    }
  }
  for (int i = 0; i < 200000; ++i) {
    const auto m = static_cast<double>((rng() >> (9 + rng() % 40)) | 1);
    same(std::ldexp(m, static_cast<int>(rng() % 200) - 100));
  }
  EXPECT_GT(laid_out, 100000u);

  // Fewer than 17 digits, zero and the words are left to format_real.
  const struct {
    double x;
    bool laid_out;
  } cases[] = {
      {0.1, false},
      {0.0, false},
      {-0.0, false},
      {1e16, false},
      {std::numeric_limits<double>::quiet_NaN(), false},
      {-std::numeric_limits<double>::infinity(), false},
      {2.0 / 3.0, false},  // 0.6666666666666666
      {-518.6739997459499, false},
      {12345678901234567.0, true},  // 12345678901234568, a point after it in the field
      {100000000000000.125, true},  // halfway: the even digit, ...12, in both
      {-1.3270863267522826e-05, true},
      {0.10000000000000002, true},
      {std::nextafter(1e17, 0.0), true},  // 99999999999999984
      {1.7976931348623157e308, true},
  };
  for (const auto& c : cases) {
    char text[kRealText];
    char f[kRealWidth];
    EXPECT_EQ(real_field_from_shortest(c.x, real_text(c.x, text), f), c.laid_out) << c.x;
    if (c.laid_out) {
      EXPECT_EQ(std::string(f, kRealWidth), field(c.x)) << c.x;
    }
  }
}

std::string line_of(void (*build)(LineBuilder&)) {
  std::string s;
  LineBuilder b(s);
  build(b);
  b.end();
  return s;
}

TEST(LineLayout, Examples) {
  EXPECT_EQ(line_of([](LineBuilder& b) { b.text("Enter number of different data types: "); }),
            " Enter number of different data types: \r\n");
  EXPECT_EQ(line_of([](LineBuilder& b) {
              b.text("Enter minimum dips for all ");
              b.int32(3);
              b.text(" beds:");
            }),
            " Enter minimum dips for all " + blanks(11) + "3  beds:\r\n");
  EXPECT_EQ(line_of([](LineBuilder& b) {
              b.text("Enter number of first bed in group ");
              b.int32(2);
            }).size(),
            48u + 2u);
  EXPECT_EQ(line_of([](LineBuilder& b) {
              b.text("ab");
              b.text("cd");
            }),
            " abcd\r\n");
  EXPECT_EQ(line_of([](LineBuilder&) {}), "\r\n");
  EXPECT_EQ(line_of([](LineBuilder& b) {
              b.int32(-2147483647 - 1);
              b.int32(2147483647);
            }),
            " -2147483648  2147483647\r\n");
  EXPECT_EQ(line_of([](LineBuilder& b) { b.int64(100000); }), " " + blanks(14) + "100000\r\n");
  EXPECT_EQ(line_of([](LineBuilder& b) { b.int64(std::numeric_limits<std::int64_t>::min()); }),
            " -9223372036854775808\r\n");
}

}  // namespace
}  // namespace textio
