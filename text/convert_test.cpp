/*
 * Checks the number conversions in two ways. Tables of hand-picked texts fix the accepted forms,
 * the values and the lengths read. The RealReference and IntegerReference tests then compare
 * verdicts and values with the reference functions or with strtod_l, over random texts, all short
 * texts of a small alphabet, the special words and values near rounding boundaries. Doubles in the
 * to_real tests are compared bit for bit, and outputs often start at 99 so that a failed call that
 * writes to them shows up.
 */
#include "text/convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/number_reference.h"

namespace textio {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// With == a zero of the wrong sign would pass and a NaN would fail even against itself; comparing
// the bytes settles both.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The table runs through the 4-byte overload, with both limits and their neighbours one step
// outside. The long run of zeros shows that length alone is no overflow: only the value counts.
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
    // 99 is the value of no case, so finding it afterwards proves that a bad or overflowing text
    // left the output alone.
    std::int32_t v = 99;
    EXPECT_EQ(to_integer(c.text, v), c.want) << c.text;
    EXPECT_EQ(v, c.want == Conversion::ok ? c.value : 99) << c.text;
  }
  // The 8-byte overload has its own limits: 2147483648, an overflow in the table above, is ok
  // here.
  std::int64_t l = 99;
  EXPECT_EQ(to_integer("-9223372036854775808", l), Conversion::ok);
  EXPECT_EQ(l, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(to_integer("9223372036854775808", l), Conversion::overflow);
  EXPECT_EQ(to_integer("2147483648", l), Conversion::ok);
  EXPECT_EQ(l, 2147483648);
}

// The accepted rows cover each exponent letter, a bare signed exponent, a point with digits on one
// side only, and results beyond the range. In 0e999999999999999999 the mantissa is zero, so the
// huge exponent must not make it an infinity. The refused rows include forms that from_chars or
// strtod would read in part or whole, such as nan(1), 0x10 and 1e5d3.
TEST(ToReal, Cases) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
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
    // Checks the sign of zeros and NaNs too: -1.5e-400 must give -0.0, not 0.0.
    EXPECT_TRUE(same_bits(v, c.ok ? c.value : 99)) << c.text << " gave " << v;
  }
}

// The parts are kept as written: the leading zero of 012 and the trailing zero of 50 stay, while
// the signs go to their own flags and the exponent letter is dropped.
TEST(ScanReal, FindsTheParts) {
  const auto t = scan_real("-012.50D+7");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->form, RealText::Form::number);
  EXPECT_TRUE(t->negative);
  EXPECT_EQ(t->mantissa, "012.50");
  EXPECT_EQ(t->int_digits, "012");
  EXPECT_EQ(t->frac_digits, "50");
  EXPECT_EQ(t->exp_digits, "7");
  EXPECT_FALSE(t->exp_negative);
  // Without a letter the sign alone starts the exponent: it is not part of the mantissa, and it
  // sets exp_negative.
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
  // The lengths include a leading plus, so +12 gives 3. Zero means that nothing usable was read.
  std::int32_t i = 0;
  EXPECT_EQ(leading_integer("+12 x", i), 3u);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(leading_integer("-5,", i), 2u);
  EXPECT_EQ(leading_integer("12abc", i), 2u);  // the caller sees no separator
  EXPECT_EQ(leading_integer("+-1 ", i), 0u);
  EXPECT_EQ(leading_integer("+ ", i), 0u);
  // The same ten digits do not fit 4 bytes and give 0, but are read whole into 8 bytes below.
  EXPECT_EQ(leading_integer("2147483648 ", i), 0u);
  std::int64_t l = 0;
  EXPECT_EQ(leading_integer("2147483648 ", l), 10u);
  EXPECT_EQ(l, 2147483648);

  double d = 0;
  EXPECT_EQ(leading_real("+.5 ", d), 3u);
  EXPECT_EQ(d, 0.5);
  EXPECT_EQ(leading_real("-1.25e+02/", d), 9u);
  EXPECT_EQ(d, -125);
  // Returning 3 puts the caller right at the D, which is the index that leading_real_with_letter
  // takes as its second argument.
  EXPECT_EQ(leading_real("1.5D2 ", d), 3u);  // stops at the letter
  EXPECT_EQ(leading_real("inf ", d), 0u);
  EXPECT_EQ(leading_real("nan ", d), 0u);
  EXPECT_EQ(leading_real("1e400 ", d), 0u);
  EXPECT_EQ(leading_real("+x", d), 0u);

  EXPECT_EQ(leading_real_with_letter("1.5D2 ", 3, d), 5u);
  EXPECT_EQ(d, 150);
  EXPECT_EQ(leading_real_with_letter("+1.5q-1,", 4, d), 7u);
  // Comparing with == is right here: text and literal are both rounded to the double nearest 0.15,
  // so no error builds up from scaling by ten.
  EXPECT_EQ(d, 0.15);
  EXPECT_EQ(leading_real_with_letter("-2d+2 ", 2, d), 5u);
  EXPECT_EQ(d, -200);
  EXPECT_EQ(leading_real_with_letter("1.5E2 ", 3, d), 0u);   // E is from_chars' own
  EXPECT_EQ(leading_real_with_letter("1e5D3 ", 3, d), 0u);   // two exponents
  EXPECT_EQ(leading_real_with_letter("1 2D3 ", 3, d), 0u);   // a separator before the letter
  EXPECT_EQ(leading_real_with_letter("1.5D ", 3, d), 0u);    // no exponent digits
  EXPECT_EQ(leading_real_with_letter("1.5D+ ", 3, d), 0u);
  EXPECT_EQ(leading_real_with_letter("1D400 ", 1, d), 0u);   // not finite
  // Index 9 lies outside the five characters, so this must return before the letter is looked at.
  EXPECT_EQ(leading_real_with_letter("1.5D2", 9, d), 0u);    // letter beyond the text
  EXPECT_EQ(leading_real_with_letter("D2 ", 0, d), 0u);      // no mantissa
}

/// to_real against the reference on one text: the same verdict, and the
/// same bits when it is a double.
void expect_as_reference(const std::string& text) {
  // An ASSERT in this helper ends the helper only; the loops that call it carry on with their next
  // text.
  const std::optional<double> want = reference_real(text);
  double got = 99;
  const bool ok = to_real(text, got);
  ASSERT_EQ(ok, want.has_value()) << "\"" << text << "\"";
  if (ok) {
    ASSERT_TRUE(same_bits(got, *want)) << "\"" << text << "\" gave " << got << ", not " << *want;
  }
}

TEST(RealReference, RandomTexts) {
  // The fixed seed gives the same texts in each run, so a failure can be repeated.
  std::mt19937_64 rng(20240611);
  for (int i = 0; i < 100000; ++i) {
    const RandomReal r = random_real(rng);
    char* end = nullptr;
    const double want = strtod_l(r.c_text.c_str(), &end, c_locale());
    // strtod_l must consume c_text whole, or the expected value would come from just the start of
    // it.
    ASSERT_EQ(end, r.c_text.c_str() + r.c_text.size()) << r.c_text;
    double got = 99;
    ASSERT_TRUE(to_real(r.text, got)) << r.text;
    ASSERT_TRUE(same_bits(got, want)) << "\"" << r.text << "\" gave " << got << ", not " << want;
    // Short ones through the reference's grammar too, and with one
    // character changed, dropped or doubled.
    std::string s = r.text;
    // Skips both the grammar check and the altered text for long ones; their value has already
    // been compared with strtod_l.
    if (s.size() > 100) continue;
    expect_as_reference(s);
    // s cannot be empty here, because to_real has just accepted it, so the remainder is defined.
    const std::size_t at = rng() % s.size();
    switch (rng() % 3) {
      // The string holds 12 characters, matching the remainder. The x belongs to no accepted form,
      // so putting it in makes a text to refuse.
      case 0: s[at] = "0.eEdDqQ+-x5"[rng() % 12]; break;
      case 1: s.erase(at, 1); break;
      case 2: s.insert(at, 1, s[at]); break;
    }
    // Dropping the character of a one-character text leaves nothing to compare.
    if (!s.empty()) expect_as_reference(s);
  }
}

/// Every text up to six characters long over an alphabet of the characters
/// that matter: digits, the point, exponent letters, signs.
TEST(RealReference, AllShortTexts) {
  // Eight characters in lengths 1 to 6 make 8 + 64 + 512 + 4096 + 32768 + 262144 = 299592 texts.
  // Another character would add many more, so lengthen the alphabet with care.
  const std::string alphabet = "05.eDq+-";
  std::string s;
  std::vector<std::size_t> index;
  for (std::size_t length = 1; length <= 6; ++length) {
    index.assign(length, 0);
    for (;;) {
      s.clear();
      for (const std::size_t k : index) s.push_back(alphabet[k]);
      expect_as_reference(s);
      // Counts up like an odometer whose first position turns fastest: one that reaches the
      // alphabet's size goes back to 0 and carries to the next. After 7,7 in length 2 both wrap, k
      // reaches 2 and the length is done.
      std::size_t k = 0;
      while (k < length && ++index[k] == alphabet.size()) index[k++] = 0;
      if (k == length) break;
    }
  }
}

/// The words in every mix of upper and lower case, with each sign, and
/// near misses.
TEST(RealReference, Words) {
  for (const std::string word : {"inf", "infinity", "nan", "in", "infinit", "infinityy", "nana", "na"}) {
    // Each bit of mask stands for one letter, set for upper case: inf has 8 spellings and
    // infinityy 512. Mask 5 on inf gives InF.
    for (unsigned mask = 0; mask < (1u << word.size()); ++mask) {
      std::string w = word;
      for (std::size_t i = 0; i < w.size(); ++i)
        if (mask & (1u << i)) w[i] = static_cast<char>(w[i] - 'a' + 'A');
      for (const char* sign : {"", "+", "-"}) expect_as_reference(sign + w);
    }
  }
}

/// Near the ends of the range and the halfway points between neighbours,
/// where a conversion that is not correctly rounded shows first.
TEST(RealReference, HardCases) {
  // 9007199254740993 is 2^53 + 1, halfway between two doubles, and rounds to the even one,
  // 9007199254740992; the tiny fraction in the next text tips it up to 9007199254740994. The two
  // texts near 2.47e-324 lie on either side of half the smallest double, so one gives zero and the
  // other 4.94e-324. 1.7976931348623158e308 still rounds to the largest double, while the text
  // ending in 159 becomes an infinity.
  for (const char* text : {
           "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308",
           "179769313486231580793728971405301e276", "2.4703282292062327e-324", "2.4703282292062328e-324",
           "4.9406564584124654d-324", "2.2250738585072011e-308", "2.2250738585072012Q-308",
           "9007199254740993", "9007199254740993.0000000000000000000000000000001", "0.1", "0.3",
           "123456789012345678901234567890123456789e-39", "1-400", "-1+400", "1e-99999999999999999999",
           "1e99999999999999999999", ".000000000000000000000000000000000000000000000000001e+51",
       })
    expect_as_reference(text);
  // Mantissas longer than the grammar's reference takes: the exponent
  // decides between zero and infinity far from the leading digit.
  const std::string zeros(1500, '0');
  // The exponent's sign alone would mislead here. After 1500 zeros behind the point, 1e1900 is
  // about 1e399, an infinity, while 1q+1000 is about 1e-501, a zero despite its positive exponent.
  // Others, such as 1d1200 at about 1e-301, stay finite.
  for (const std::string& text : {"0." + zeros + "1e1900", "0." + zeros + "1d1200", "-0." + zeros + "1q+1000",
                                  "1" + zeros + "e-1900", "-1" + zeros + "-1200", "1" + zeros + "D-1000",
                                  zeros + "1" + zeros + "e-1000"}) {
    // strtod_l knows neither D and Q nor an exponent without a letter, so the text is rewritten
    // for it: the letter becomes e, and a sign without one gets an e in front.
    std::string c_text = text;
    const auto letter = c_text.find_first_of("dDqQ");
    if (letter != std::string::npos) c_text[letter] = 'e';
    // The search starts at 1 to pass over the sign of the number itself. In the text that ends in
    // -1200, the sign found follows a 0, so an e goes in between.
    const auto sign = c_text.find_first_of("+-", 1);
    if (sign != std::string::npos && c_text[sign - 1] != 'e') c_text.insert(sign, 1, 'e');
    const double want = strtod_l(c_text.c_str(), nullptr, c_locale());
    double got = 99;
    ASSERT_TRUE(to_real(text, got));
    EXPECT_TRUE(same_bits(got, want)) << c_text << " gave " << got << ", not " << want;
  }
}

TEST(IntegerReference, RandomAndShortTexts) {
  std::mt19937_64 rng(20240612);
  const std::string alphabet = "09+-.e";
  for (int i = 0; i < 50000; ++i) {
    std::string s;
    // Up to 25 characters, and one more if a sign is added, reach past the 19 digits of the
    // largest 8-byte value, so both overloads meet overflow as well as texts that fit.
    const std::size_t n = 1 + rng() % 25;
    for (std::size_t k = 0; k < n; ++k)
      s.push_back(rng() % 8 ? static_cast<char>('0' + rng() % 10) : alphabet[rng() % 6]);
    // About a third of the texts get a sign in front; some then start with two, which must be
    // refused.
    if (rng() % 3 == 0) s.insert(0, 1, "+-"[rng() % 2]);
    const auto want32 = reference_integer<std::int32_t>(s);
    std::int32_t v32 = 99;
    // Verdicts are compared first, and values only when both sides say ok. The same text goes
    // through both widths, since many that overflow 4 bytes fit in 8.
    ASSERT_EQ(to_integer(s, v32), want32.result) << s;
    if (want32.result == Conversion::ok) {
      ASSERT_EQ(v32, want32.value) << s;
    }
    const auto want64 = reference_integer<std::int64_t>(s);
    std::int64_t v64 = 99;
    ASSERT_EQ(to_integer(s, v64), want64.result) << s;
    if (want64.result == Conversion::ok) {
      ASSERT_EQ(v64, want64.value) << s;
    }
  }
}

}  // namespace
}  // namespace textio
