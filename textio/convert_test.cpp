/*
 * Pins down how text becomes integers and reals, in two styles of reader. The whole-text
 * converters to_integer and to_real accept a number only when it fills the text, and leave the
 * target alone when they refuse. The in-place readers return how many characters they used, or 0
 * when they leave the text to the caller. Between the two, scan_real is checked for splitting a
 * number into sign, digits and exponent without computing a value.
 */
#include "textio/convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace textio {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Compares the stored bits because == would call -0.0 equal to 0.0 and a NaN unequal to itself,
// and the ToReal table expects both signed zeros and NaNs.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Overflow is told apart from bad text: 2147483648 is a well-formed number one past the 32-bit
// range, while "12 " fails for its blank. Leading zeros do not count toward the range, however
// many there are.
TEST(ToInteger, Cases) {
  const struct {
    const char* text;
    Conversion want;
    std::int64_t value;  ///< when ok
  } cases[] = {
      {"0", Conversion::ok, 0},
      {"-0", Conversion::ok, 0},
      {"+7", Conversion::ok, 7},
      {"007", Conversion::ok, 7},
      {"-2147483648", Conversion::ok, -2147483648},
      {"2147483647", Conversion::ok, 2147483647},
      {"0000000000000000000000000000000000000000000002147483647", Conversion::ok, 2147483647},
      {"2147483648", Conversion::overflow, 0},
      {"-2147483649", Conversion::overflow, 0},
      {"99999999999999999999999999", Conversion::overflow, 0},
      {"", Conversion::bad, 0},
      {"+", Conversion::bad, 0},
      {"-", Conversion::bad, 0},
      {"+-1", Conversion::bad, 0},
      {"--1", Conversion::bad, 0},
      {"1.5", Conversion::bad, 0},
      {"1e3", Conversion::bad, 0},
      {"12 ", Conversion::bad, 0},
      {" 12", Conversion::bad, 0},
      {"0x10", Conversion::bad, 0},
      {"'", Conversion::bad, 0},
  };
  for (const auto& c : cases) {
    // No row expects 99, so finding it afterwards shows that a refused conversion wrote nothing.
    std::int32_t v = 99;
    EXPECT_EQ(to_integer(c.text, v), c.want) << c.text;
    EXPECT_EQ(v, c.want == Conversion::ok ? c.value : 99) << c.text;
  }
  // The limit follows the type of the target: 2147483648 overflowed above and fits here, and the
  // 64-bit edge lies between -9223372036854775808, which is accepted, and 9223372036854775808,
  // which is not.
  std::int64_t l = 99;
  EXPECT_EQ(to_integer("-9223372036854775808", l), Conversion::ok);
  EXPECT_EQ(l, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(to_integer("9223372036854775808", l), Conversion::overflow);
  EXPECT_EQ(to_integer("2147483648", l), Conversion::ok);
  EXPECT_EQ(l, 2147483648);
}

TEST(ToReal, Cases) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The exponent may follow e, d or q in either case, or a bare sign: "1.5+3" is 1.5 times 1000,
  // so 1500. Unlike to_integer, a magnitude out of range still succeeds, as an infinity or a zero
  // that keeps the sign.
  const struct {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"5d-1", true, 0.5},
      {"5.0E-1", true, 0.5},
      {"1.5+3", true, 1500},
      {"1.5-3", true, 0.0015},
      {"2q2", true, 200},
      {"2Q-1", true, 0.2},
      {"2D+1", true, 20},
      {".5", true, 0.5},
      {"5.", true, 5},
      {"+.5", true, 0.5},
      {"-5.", true, -5},
      {"5.D1", true, 50},
      {"+5e0", true, 5},
      {"-0", true, -0.0},
      {"1e999", true, kInf},
      {"-1d999", true, -kInf},
      {"1e-999", true, 0.0},
      {"-1.5e-400", true, -0.0},
      {"0e999999999999999999", true, 0.0},
      {"0.0000000001e-99999999999", true, 0.0},
      {"123456789012345678901234567890e-20", true, 1234567890.1234567},
      {"inf", true, kInf},
      {"-Inf", true, -kInf},
      {"+INFINITY", true, kInf},
      {"NaN", true, nan},
      {"-nan", true, -nan},
      {"", false, 0},
      {".", false, 0},
      {"+", false, 0},
      {"e5", false, 0},
      {"1e", false, 0},
      {"1e+", false, 0},
      {"1+", false, 0},
      {"1.5x", false, 0},
      {"1e5d3", false, 0},
      {"1.2.3", false, 0},
      {"+-1", false, 0},
      {"0x10", false, 0},
      {"nan(1)", false, 0},
      {"infin", false, 0},
      {"in", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"'", false, 0},
  };
  for (const auto& c : cases) {
    double v = 99;
    EXPECT_EQ(to_real(c.text, v), c.ok) << c.text;
    // The comparison yields only true or false, so the message has to print the value that came
    // out.
    EXPECT_TRUE(same_bits(v, c.ok ? c.value : 99)) << c.text << " gave " << v;
  }
}

TEST(ScanReal, FindsTheParts) {
  // The sign goes to negative and stays out of the mantissa, while zeros at both ends are kept:
  // "012.50" splits into "012" and "50".
  const auto t = scan_real("-012.50D+7");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->form, RealText::Form::number);
  EXPECT_TRUE(t->negative);
  EXPECT_EQ(t->mantissa, "012.50");
  EXPECT_EQ(t->int_digits, "012");
  EXPECT_EQ(t->frac_digits, "50");
  EXPECT_EQ(t->exp_digits, "7");
  EXPECT_FALSE(t->exp_negative);
  // With no letter, the second sign alone marks where the exponent starts.
  const auto signed_only = scan_real("1.5-3");
  ASSERT_TRUE(signed_only.has_value());
  EXPECT_EQ(signed_only->mantissa, "1.5");
  EXPECT_EQ(signed_only->exp_digits, "3");
  EXPECT_TRUE(signed_only->exp_negative);
  EXPECT_EQ(scan_real("+Infinity")->form, RealText::Form::infinity);
  EXPECT_EQ(scan_real("nAn")->form, RealText::Form::nan);
}

/// The in-place readers read a number's start and leave its end, and any
/// form they do not read, to the caller.
TEST(LeadingNumbers, ReadOnlyThePlainForms) {
  std::int32_t i = 0;
  // The count includes the sign: "+12" uses 3 characters, and the blank after it is left unread.
  EXPECT_EQ(leading_integer("+12 x", i), 3u);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(leading_integer("-5,", i), 2u);
  EXPECT_EQ(leading_integer("12abc", i), 2u);  // the caller sees no separator
  EXPECT_EQ(leading_integer("+-1 ", i), 0u);
  EXPECT_EQ(leading_integer("+ ", i), 0u);
  // A value too large for the target gives 0, the same as a form that is not read; the wider
  // target below takes all 10 digits.
  EXPECT_EQ(leading_integer("2147483648 ", i), 0u);
  std::int64_t l = 0;
  EXPECT_EQ(leading_integer("2147483648 ", l), 10u);
  EXPECT_EQ(l, 2147483648);

  double d = 0;
  EXPECT_EQ(leading_real("+.5 ", d), 3u);
  EXPECT_EQ(d, 0.5);
  EXPECT_EQ(leading_real("-1.25e+02/", d), 9u);
  EXPECT_EQ(d, -125);
  EXPECT_EQ(leading_real("1.5D2 ", d), 3u);  // stops at the letter
  EXPECT_EQ(leading_real("inf ", d), 0u);
  EXPECT_EQ(leading_real("nan ", d), 0u);
  // Here an infinite result is declined, where to_real turns "1e999" into infinity.
  EXPECT_EQ(leading_real("1e400 ", d), 0u);
  EXPECT_EQ(leading_real("+x", d), 0u);

  // The second argument is the index of the exponent letter. In "1.5D2 " the D stands at 3, and
  // the result counts mantissa, letter and exponent: 3 + 1 + 1 = 5.
  EXPECT_EQ(leading_real_with_letter("1.5D2 ", 3, d), 5u);
  EXPECT_EQ(d, 150);
  EXPECT_EQ(leading_real_with_letter("+1.5q-1,", 4, d), 7u);
  EXPECT_EQ(d, 0.15);
  EXPECT_EQ(leading_real_with_letter("-2d+2 ", 2, d), 5u);
  EXPECT_EQ(d, -200);
  EXPECT_EQ(leading_real_with_letter("1.5E2 ", 3, d), 0u);   // E is from_chars' own
  EXPECT_EQ(leading_real_with_letter("1e5D3 ", 3, d), 0u);   // two exponents
  EXPECT_EQ(leading_real_with_letter("1 2D3 ", 3, d), 0u);   // a separator before the letter
  EXPECT_EQ(leading_real_with_letter("1.5D ", 3, d), 0u);    // no exponent digits
  EXPECT_EQ(leading_real_with_letter("1.5D+ ", 3, d), 0u);
  EXPECT_EQ(leading_real_with_letter("1D400 ", 1, d), 0u);   // not finite
  EXPECT_EQ(leading_real_with_letter("1.5D2", 9, d), 0u);    // letter beyond the text
  EXPECT_EQ(leading_real_with_letter("D2 ", 0, d), 0u);      // no mantissa
}

}  // namespace
}  // namespace textio
