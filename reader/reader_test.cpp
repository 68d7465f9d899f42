/*
 * Checks the answer reader against a table of worked inputs, against itself under different
 * refills, and against reference conversions. Targets turns a string of letters into storage with
 * a target list over it; read_one runs one answer into that and returns the shown values, or the
 * stop message, with the unread input, so many tests need only compare texts. Inputs are mostly
 * repeated with several chunk sizes, because a value that lies whole in the buffer and one cut by
 * a refill must read alike. The random tests use fixed seeds, so a failing text comes back on the
 * next run.
 */
#include "reader/reader.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "console/input.h"
#include "tests/number_reference.h"
#include "text/stop.h"

namespace textio {
namespace {

/// One target per letter: i 4-byte integer, l 8-byte integer, d double,
/// n name. Targets start at 99 (names at "zz") so unchanged ones show.
struct Targets {
  // Works in two passes, since the list holds spans into the vectors: all values are pushed first,
  // and addresses are taken only once the vectors have stopped growing. For "idi" the list points
  // at ints[0], reals[0], ints[1]. A copy of this object would still point into the vectors of the
  // one it was copied from.
  explicit Targets(std::string_view kinds) {
    for (const char k : kinds) {
      if (k == 'i') ints.push_back(99);
      if (k == 'l') longs.push_back(99);
      if (k == 'd') reals.push_back(99);
      if (k == 'n') names.emplace_back("zz");
    }
    std::size_t i = 0, l = 0, d = 0, n = 0;
    for (const char k : kinds) {
      if (k == 'i') list.push_back(target(ints[i++]));
      if (k == 'l') list.push_back(target(longs[l++]));
      if (k == 'd') list.push_back(target(reals[d++]));
      if (k == 'n') list.push_back(target(names[n++]));
    }
  }
  // Joins the values in the order of the letters, not by type. Each target here is a run of one,
  // so span[0] is all of it, and since show never gives an empty text (a blank name is "[]"), an
  // empty s means the first value.
  std::string shown() const {
    std::string s;
    for (const Target& t : list) {
      if (!s.empty()) s += '|';
      std::visit([&](const auto& span) { s += show(span[0]); }, t);
    }
    return s;
  }
  static std::string show(std::int32_t v) { return std::to_string(v); }
  static std::string show(std::int64_t v) { return std::to_string(v); }
  // NaN is spelled out here because to_chars may add a sign or a payload to it. Other values get
  // the shortest digits that read back to the same double, so equal texts mean equal values.
  static std::string show(double x) {
    if (std::isnan(x)) return "nan";
    char buf[40];
    const auto r = std::to_chars(buf, buf + 40, x);
    return std::string(buf, r.ptr);
  }
  // The brackets make the edges of a name visible: leading blanks still show, as in "[  padded]",
  // while trailing ones are gone.
  static std::string show(const Name& n) { return "[" + std::string(n.trimmed()) + "]"; }
  std::vector<std::int32_t> ints;
  std::vector<std::int64_t> longs;
  std::vector<double> reals;
  std::vector<Name> names;
  std::vector<Target> list;
};

// Makes a single target of the whole vector, where Targets makes one for each value. The size the
// vector has on entry is the number of values asked for.
void read_values_into(Input& in, std::vector<double>& v) {
  const Target t = target(std::span<double>(v));
  read_answer(in, {&t, 1});
}

// Empties the input. Each buffered piece is marked as consumed before the loop asks at_eof again;
// otherwise the same bytes would be appended without end.
std::string remaining(Input& in) {
  std::string s;
  while (!in.at_eof()) {
    s.append(in.pos(), in.end());
    in.set_pos(in.end());
  }
  return s;
}

/// Reads one answer; returns the targets shown, or "!message" for a stop,
/// and what is left of the input.
std::pair<std::string, std::string> read_one(std::string_view input, std::string_view kinds,
                                             std::size_t chunk) {
  Input in(input, chunk);
  Targets t(kinds);
  try {
    read_answer(in, t.list);
  } catch (const Stop& s) {
    // Values assigned before the stop are not reported here; AssignsValuesReadBeforeAStop looks at
    // those.
    return {"!" + s.message, remaining(in)};
  }
  return {t.shown(), remaining(in)};
}

// The texts are C strings and end at their first NUL, so an input that holds a NUL byte needs a
// test of its own.
struct Case {
  const char* input;
  const char* kinds;
  const char* want;  ///< targets after the answer, or !message
  const char* rest;  ///< the input left for the next answer (nullptr: don't care)
};

// An empty value uses up a target but leaves its 99: "3* 1" passes over three targets and gives 1
// to the fourth. Repeats beyond the last target are dropped, so "5*1" fills two targets and ends.
// A repeated text is judged anew by each target's type: in "2*1.5" the double takes 1.5 and the
// integer after it stops as item 2. Doubles out of range become infinity or zero, whereas integers
// out of range stop the run.
const Case kCases[] = {
    // separators, lines, the rest of the line
    {"3 4\nnext\n", "i", "3", "next\n"},
    {"3\nnext\n", "i", "3", "next\n"},
    {"\n   \n\t\n7\nnext", "i", "7", "next"},
    {"1,2;3\n", "iii", "1|2|3", ""},
    {"1 , 2 ;3\n", "iii", "1|2|3", ""},
    {"1\t2\r\n3\r\nx", "iii", "1|2|3", "x"},
    {"1 2\n3 4\n", "iiii", "1|2|3|4", ""},
    {"1,\n2\n", "ii", "1|2", ""},
    {"1\n,2\n", "ii", "1|2", ""},
    {"5", "i", "5", ""},
    // empty values and the slash
    {"1, ,3\n", "iii", "1|99|3", ""},
    {",5\n", "ii", "99|5", ""},
    {"  ;5\n", "ii", "99|5", ""},
    {"1,,3\n", "iii", "1|99|3", ""},
    {"1 /\nx", "iii", "1|99|99", "x"},
    {"/\nx", "ii", "99|99", "x"},
    {"1/ 7 8\nx", "iii", "1|99|99", "x"},
    {"5,,\nx", "ii", "5|99", "x"},
    // repeat counts
    {"3*0\n", "iii", "0|0|0", ""},
    {"2*7 1\n", "iii", "7|7|1", ""},
    {"3* 1\n", "iiii", "99|99|99|1", ""},
    {"2*,5\n", "iii", "99|99|5", ""},
    {"5*1\nx", "ii", "1|1", "x"},
    {"200000000*7\nx", "ii", "7|7", "x"},
    {"200000000*\nx", "ii", "99|99", "x"},
    {"2*1.5 3\n", "ddi", "1.5|1.5|3", ""},
    {"2*4 \n", "id", "4|4", ""},
    {"0*5\n", "i", "!Zero repeat count in item 1 of list input", nullptr},
    {"1 0*5\n", "ii", "!Zero repeat count in item 2 of list input", nullptr},
    {"200000001*5\n", "i", "!Repeat count overflow in item 1 of list input", nullptr},
    {"99999999999999999999*5\n", "i", "!Repeat count overflow in item 1 of list input", nullptr},
    {"2*x\n", "ii", "!Bad integer for item 1 in list input", nullptr},
    {"2*1.5\n", "di", "!Bad integer for item 2 in list input", nullptr},
    // integers
    {"-2147483648\n", "i", "-2147483648", ""},
    {"+2147483647\n", "i", "2147483647", ""},
    {"007\n", "i", "7", ""},
    {"-0\n", "i", "0", ""},
    {"2147483648\n", "i", "!Integer overflow while reading item 1", nullptr},
    {"-2147483649\n", "i", "!Integer overflow while reading item 1", nullptr},
    {"1 99999999999\n", "ii", "!Integer overflow while reading item 2", nullptr},
    {"9223372036854775807\n", "l", "9223372036854775807", ""},
    {"-9223372036854775808\n", "l", "-9223372036854775808", ""},
    {"9223372036854775808\n", "l", "!Integer overflow while reading item 1", nullptr},
    {"1.5\n", "i", "!Bad integer for item 1 in list input", nullptr},
    {"abc\n", "i", "!Bad integer for item 1 in list input", nullptr},
    {"1e3\n", "i", "!Bad integer for item 1 in list input", nullptr},
    {"+\n", "i", "!Bad integer for item 1 in list input", nullptr},
    {"--1\n", "i", "!Bad integer for item 1 in list input", nullptr},
    {"+-1\n", "i", "!Bad integer for item 1 in list input", nullptr},
    {"1 2 x\n", "iii", "!Bad integer for item 3 in list input", nullptr},
    {"12'3'\n", "i", "!Bad integer for item 1 in list input", nullptr},
    // doubles
    {"5d-1\n", "d", "0.5", ""},
    {"5.0E-1\n", "d", "0.5", ""},
    {"1.5+3\n", "d", "1500", ""},
    {"1.5-3\n", "d", "0.0015", ""},
    {"2q2 2Q-1 2D+1\n", "ddd", "200|0.2|20", ""},
    {".5 5. 5\n", "ddd", "0.5|5|5", ""},
    {"+.5 -5. +5e0\n", "ddd", "0.5|-5|5", ""},
    {"nan\n", "d", "nan", ""},
    {"-Inf +INFINITY NaN\n", "ddd", "-inf|inf|nan", ""},
    {"1e999 -1d999 1e-999\n", "ddd", "inf|-inf|0", ""},
    {"-1.5e-400\n", "d", "-0", ""},
    {"123456789012345678901234567890e-20\n", "d", "1234567890.1234567", ""},
    {"0.1\n", "d", "0.1", ""},
    // D exponents laid out alike, then not: sign, length, letter, place
    {"1.25D+02 -1.25D+02 1.5D+02 12.5D+01 1.25e+02 1.25D+2 1.25d+02,1D1\n", "dddddddd",
     "125|-125|150|125|125|125|125|10", ""},
    {"1.5D2 1e5D3\n", "dd", "!Bad real number in item 2 of list input", nullptr},
    {"1.5D2 1.5D2x\n", "dd", "!Bad real number in item 2 of list input", nullptr},
    {"1.5D2 -1D400\n", "dd", "150|-inf", ""},
    {".\n", "d", "!Bad real number in item 1 of list input", nullptr},
    {"1 .\n", "dd", "!Bad real number in item 2 of list input", nullptr},
    {"e5\n", "d", "!Bad real number in item 1 of list input", nullptr},
    {"1e\n", "d", "!Bad real number in item 1 of list input", nullptr},
    {"1e+\n", "d", "!Bad real number in item 1 of list input", nullptr},
    {"1+\n", "d", "!Bad real number in item 1 of list input", nullptr},
    {"1.5x\n", "d", "!Bad real number in item 1 of list input", nullptr},
    {"nan(1)\n", "d", "!Bad real number in item 1 of list input", nullptr},
    {"infin\n", "d", "!Bad real number in item 1 of list input", nullptr},
    {"0x10\n", "d", "!Bad real number in item 1 of list input", nullptr},
    {"+-1\n", "d", "!Bad real number in item 1 of list input", nullptr},
    {"1.2.3\n", "d", "!Bad real number in item 1 of list input", nullptr},
    // names
    {"my file.txt\nx", "n", "[my]", "x"},
    {"'my file.txt'\nx", "n", "[my file.txt]", "x"},
    {"\"a,b/c;d\" 'e'\n", "nn", "[a,b/c;d]|[e]", ""},
    {"'it''s'\n", "n", "[it's]", ""},
    {"\"say \"\"hi\"\"\"\n", "n", "[say \"hi\"]", ""},
    {"'it\"s'\n", "n", "[it\"s]", ""},
    {"'abc\ndef'\nx", "n", "[abcdef]", "x"},
    {"'abc\r\ndef'\r\nx", "n", "[abcdef]", "x"},
    {"a/b\nx", "n", "[a]", "x"},
    {"a;b c,d\n", "nnn", "[a]|[b]|[c]", ""},
    {"ab'c\n", "n", "[ab'c]", ""},
    {"2*abc\n", "nn", "[abc]|[abc]", ""},
    {"2*'a b'\n", "nn", "[a b]|[a b]", ""},
    {"12abc\n", "n", "[12abc]", ""},
    {"'  padded  '\n", "n", "[  padded]", ""},
    {"'abc'x\n", "n", "!Invalid string input in item 1", nullptr},
    {"'abc\n", "n", "!End of file", nullptr},
    {"'abc'", "n", "[abc]", ""},
    // end of input
    {"", "i", "!End of file", ""},
    {"\n\n  \n", "i", "!End of file", ""},
    {"1 2\n", "iii", "!End of file", ""},
    {"1,", "ii", "!End of file", ""},
    // an answer without values takes one line, whatever it holds
    {"1 2 3\nx", "", "", "x"},
    {"\nx", "", "", "x"},
    {"", "", "!End of file", ""},
    {"abc", "", "", ""},
};

TEST(Reader, Cases) {
  for (const Case& c : kCases) {
    // The large chunk holds any row whole, one byte cuts between all characters, and two bytes cut
    // at every other place, which can part a CR from its LF or one quote of a doubled pair from
    // the other.
    for (const std::size_t chunk : {std::size_t{1} << 16, std::size_t{1}, std::size_t{2}}) {
      const auto [got, rest] = read_one(c.input, c.kinds, chunk);
      // EXPECT rather than ASSERT lets the table run on, so one run shows all the rows that fail.
      EXPECT_EQ(got, c.want) << "input \"" << c.input << "\" kinds " << c.kinds << " chunk " << chunk;
      if (c.rest != nullptr) {
        EXPECT_EQ(rest, c.rest) << "input \"" << c.input << "\" chunk " << chunk;
      }
    }
  }
}

// Values are stored as they are read, so a caller that catches a Stop has partly filled fields:
// items 1 and 2 are set and the third keeps its 99.
TEST(Reader, AssignsValuesReadBeforeAStop) {
  Input in("1 2 x\n", 64);
  Targets t("iii");
  EXPECT_THROW(read_answer(in, t.list), Stop);
  EXPECT_EQ(t.shown(), "1|2|99");
}

TEST(Reader, NamesAreCutAndPadded) {
  const std::string sixty(60, 'a');
  // With chunks of 7 the sixty characters span several refills, so the cut at 50 must count across
  // them.
  const auto [got, rest] = read_one(sixty + "\n", "n", 7);
  EXPECT_EQ(got, "[" + std::string(50, 'a') + "]");
  Input in("'abc'\n", 64);
  Name n;
  const Target t = target(n);
  read_answer(in, {&t, 1});
  // Three letters and 47 blanks make up the full width of 50.
  EXPECT_EQ(n.full(), "abc" + std::string(47, ' '));
}

/// A name keeps 50 characters of its text, but a repeated one must still
/// give its whole text to a number target later in the same answer.
TEST(Reader, LongNamesWholeOnlyWhereANumberReadsThem) {
  // Seventy zeros before a 7 push the only digit that matters past the 50 characters a name keeps.
  // A number target fed from the kept name would read 0 instead of 7.
  const std::string zeros(70, '0');
  // Seventy ones fit a double but no integer, so the same text fills one kind of target and stops
  // the other. With an x after them, a reader that saw only the first 50 characters would miss the
  // bad ending.
  const std::string ones(70, '1');
  const std::string fifty_zeros = "[" + std::string(50, '0') + "]";
  const std::string fifty_ones = "[" + std::string(50, '1') + "]";
  const struct {
    std::string input;
    const char* kinds;
    std::string want;
  } cases[] = {
      {zeros + "7*x\n", "nn", "[x]|[x]"},  // leading zeros of a repeat count
      {zeros + "7x\n", "n", fifty_zeros},
      {"2*" + zeros + "7\n", "ni", fifty_zeros + "|7"},
      {"3*" + zeros + "7\n", "nnl", fifty_zeros + "|" + fifty_zeros + "|7"},
      {"2*" + ones + "\n", "nd", fifty_ones + "|1.1111111111111112e+69"},
      {"2*" + ones + "\n", "ni", "!Integer overflow while reading item 2"},
      {"2*" + ones + "x\n", "nd", "!Bad real number in item 2 of list input"},
      {"3*" + ones + "\n", "nnn", fifty_ones + "|" + fifty_ones + "|" + fifty_ones},
  };
  for (const auto& c : cases) {
    for (const std::size_t chunk : {std::size_t{1} << 16, std::size_t{1}, std::size_t{7}}) {
      EXPECT_EQ(read_one(c.input, c.kinds, chunk).first, c.want)
          << "input \"" << c.input << "\" kinds " << c.kinds << " chunk " << chunk;
    }
  }
}

TEST(Reader, NulBytesAndHighBytesStayInNames) {
  // The length of 5 counts the NUL and the line end; without it the string would stop after "a".
  // The wanted text has length 4, as the line end is not part of the name.
  const std::string input("a\0b\xff\n", 5);
  const auto [got, rest] = read_one(input, "n", 2);
  EXPECT_EQ(got, "[" + std::string("a\0b\xff", 4) + "]");
}

TEST(Reader, ArrayAnswersSpreadOverLines) {
  std::vector<double> v(5, -1);
  // The blank line is passed over, and the comma after 3 only ends that value. The comma that
  // opens the next line then stands for an empty fourth value, which keeps its -1. 5 is the fifth,
  // and 6 is dropped with the rest of its line.
  Input in("1 2\n\n3,\n,5 6\nx", 3);
  const Target t = target(std::span<double>(v));
  read_answer(in, {&t, 1});
  EXPECT_EQ(v, (std::vector<double>{1, 2, 3, -1, 5}));
  EXPECT_EQ(remaining(in), "x");
}

/// The answer does not read past the line that completes it, so a program
/// answering prompt by prompt is never waited on.
TEST(Reader, StopsAtTheLineThatCompletesTheAnswer) {
  // With chunks of one byte, a fetch beyond the first line end would show up as a byte between pos
  // and end.
  Input in("4\n5\n", 1);
  std::int32_t v = 0;
  const Target t = target(v);
  read_answer(in, {&t, 1});
  EXPECT_EQ(v, 4);
  EXPECT_EQ(std::string(in.pos(), in.end()), "");  // "5\n" not fetched yet
}

/// A number lying whole in the buffer is converted at once, one split by a
/// refill by the general rules (chunks of one byte split every number):
/// both must give the same values and the same stops.
TEST(Reader, NumbersReadAlikeWholeOrSplit) {
  // Good and bad numbers are mixed on purpose, since stops have to agree as well as values.
  const std::vector<std::string> tokens = {
      "1.5", "-2.25e3", "+.5", "5.", ".5", "-.5d1", "1.5D2", "-1.25d-3", "+2.5Q+1", "1q1", "1e5D3",
      "1D", "1D+", "1Dx", "1.5D2x", "1.5D2.5", "nanD1", "infd2", "1d400", "-1d400", "1d-400",
      "1.5+3", "1.5-3", "+-1", "++1", "3*1.5D1", "2*", "1.5d+0003", "0D0", "-0d0", "7", "-7", "+12",
      "2147483648", "-9223372036854775809", "1.0", "x", "'q'", "1e5", "1E-5",
      "1234567890123456789012345678901234567890123456789012345678901234567890D-60"};
  const std::vector<std::string> separators = {" ", ",", " , ", ";", "\t", "\r\n", "\n", "/", ",,"};
  // The standard fixes the output of this engine, and plain remainders are used instead of a
  // distribution, whose results may differ between libraries.
  std::mt19937 rng(7);
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const std::size_t n = 1 + rng() % 5;
    for (std::size_t i = 0; i < n; ++i) {
      text += tokens[rng() % tokens.size()];
      text += separators[rng() % separators.size()];
    }
    // An answer that runs short of values goes on to "rest", which is no number, and stops there.
    text += "\nrest";
    for (const char* kinds : {"ddddd", "iiiii", "lllll"}) {
      const auto whole = read_one(text, kinds, std::size_t{1} << 16);
      const auto split = read_one(text, kinds, 1);
      // The pairs include the unread input, so a stop must also leave the reader at the same place
      // however the text was cut.
      ASSERT_EQ(whole, split) << "input \"" << text << "\" kinds " << kinds;
    }
  }
}

/// Doubles written by to_chars in every form read back exactly.
TEST(Reader, DoublesRoundTripRandomly) {
  std::mt19937_64 rng(42);
  std::string text;
  std::vector<double> want;
  for (int i = 0; i < 20000; ++i) {
    double x;
    // Random bits reach both signs and the whole range of exponents, subnormals included.
    // Infinities and NaNs are skipped below.
    const std::uint64_t bits = rng();
    std::memcpy(&x, &bits, sizeof x);
    if (!std::isfinite(x)) continue;
    char buf[64];
    // Without a precision, to_chars writes the fewest digits that identify the value, which is why
    // the result can be compared bit for bit.
    const auto r = std::to_chars(buf, buf + 64, x, i % 2 ? std::chars_format::scientific
                                                         : std::chars_format::general);
    std::string s(buf, r.ptr);
    if (i % 3 == 0) {
      // The general form may have no exponent, so the search can come back empty.
      if (auto e = s.find('e'); e != std::string::npos) s[e] = 'D';
    }
    text += s + (i % 5 == 0 ? "\n" : " ");
    want.push_back(x);
  }
  text += "\n";
  std::vector<double> got(want.size());
  // The text is far longer than 4096 bytes, so the one array answer runs through many refills.
  Input in(text, 4096);
  const Target t = target(std::span<double>(got));
  read_answer(in, {&t, 1});
  for (std::size_t i = 0; i < want.size(); ++i)
    ASSERT_EQ(std::memcmp(&got[i], &want[i], sizeof(double)), 0) << i;
}

/// Answers of random double texts, read as arrays in pieces of every size
/// (numbers read in place and numbers split by refills), against strtod.
/// Values of one answer share their exponent letter and its place at times,
/// as the reader guesses where the next letter stands.
TEST(Reader, DoublesAsTheReference) {
  std::mt19937_64 rng(20240613);
  // None of these leaves an empty value, " , " being a single separator, so the values read line
  // up with want one to one.
  const char* const separators[] = {" ", ",", " , ", "\t", "\n", ";", "\r\n"};
  for (int round = 0; round < 3000; ++round) {
    const std::size_t n = 1 + rng() % 12;
    std::string line;
    std::vector<double> want;
    const bool alike = rng() % 2 == 0;
    const RandomReal first = random_real(rng);
    for (std::size_t i = 0; i < n; ++i) {
      RandomReal r = alike ? first : random_real(rng);
      // Both spellings get the same new last digit, so they still name one value, while the length
      // and the place of any exponent letter stay as in first.
      if (alike) r.text.back() = r.c_text.back() = static_cast<char>('0' + rng() % 10);  // another value
      if (i > 0) line += separators[rng() % std::size(separators)];
      line += r.text;
      // strtod knows no D exponent, so it is given c_text, not the text the reader sees. The
      // locale argument keeps the decimal point independent of the process's locale.
      want.push_back(strtod_l(r.c_text.c_str(), nullptr, c_locale()));
    }
    line += "\nnext";
    for (const std::size_t chunk : {std::size_t{1} << 16, std::size_t{1}, std::size_t{64}}) {
      std::vector<double> got(n, 99);
      Input in(line, chunk);
      read_values_into(in, got);
      for (std::size_t i = 0; i < n; ++i)
        ASSERT_EQ(std::memcmp(&got[i], &want[i], sizeof(double)), 0)
            << "value " << i << " of \"" << line << "\" chunk " << chunk;
      ASSERT_EQ(remaining(in), "next");
    }
  }
}

/// Every text up to five characters over digits, the point, exponent
/// letters and signs, as a one-value answer: read as the reference reads
/// it, or stopped as no number.
TEST(Reader, ShortTextsAsTheReference) {
  // Eight characters at lengths 1 to 5 give 8 + 64 + 512 + 4096 + 32768 = 37448 texts, each read
  // with two chunk sizes.
  const std::string alphabet = "05.eDq+-";
  std::vector<std::size_t> index;
  for (std::size_t length = 1; length <= 5; ++length) {
    index.assign(length, 0);
    for (;;) {
      std::string s;
      for (const std::size_t k : index) s.push_back(alphabet[k]);
      const std::optional<double> want = reference_real(s);
      // The alphabet has no separator, slash or star, so the whole of s is one value, ended by the
      // blank.
      const std::string answer = s + " \n";
      for (const std::size_t chunk : {std::size_t{1} << 16, std::size_t{1}}) {
        Input in(answer, chunk);
        double got = 99;
        try {
          read_values(in, got);
          // A failed ASSERT returns from the test instead of throwing a Stop, so it is not taken
          // for one by the catch below.
          ASSERT_TRUE(want.has_value()) << s << " read as " << got;
          ASSERT_EQ(std::memcmp(&got, &*want, sizeof got), 0) << s << " gave " << got;
        } catch (const Stop& stop) {
          ASSERT_FALSE(want.has_value()) << s << " stopped";
          ASSERT_EQ(stop.message, "Bad real number in item 1 of list input") << s;
        }
      }
      // Counts like an odometer whose first wheel turns fastest: a wheel that passes the last
      // letter goes back to 0 and moves the next, so "-0" is followed by "05". When all wheels
      // have wrapped, k equals length and this length is done.
      std::size_t k = 0;
      while (k < length && ++index[k] == alphabet.size()) index[k++] = 0;
      if (k == length) break;
    }
  }
}

}  // namespace
}  // namespace textio
