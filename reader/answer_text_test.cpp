/*
 * Checks the helpers that write answers against the reader that takes them in. Text goes through a
 * helper, then through read_values by way of an Input over the string, and must come out as it
 * began. The byte tests try the 256 byte values, so that the separator sets and the reader cannot
 * drift apart. The escaping test stands alone and needs no reader.
 */
#include "text/answer_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "console/input.h"
#include "reader/reader.h"

namespace textio {
namespace {

/// The bytes that split values, pinned: the reader, the editor's Ctrl-W
/// and name completion all split by these.
TEST(AnswerText, SeparatorsAreTheReaders) {
  const std::string separators(" \t\r\n,;");
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool separates = separators.find(c) != std::string::npos;
    EXPECT_EQ(separates_values(c), separates) << "byte " << b;
    EXPECT_EQ(ends_unquoted_value(c), separates || c == '/') << "byte " << b;
  }
}

/// Each separator ends an unquoted value in the reader itself, and no other
/// byte does: what the sets say is what the reader does.
TEST(AnswerText, TheReaderEndsAValueExactlyThere) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    // When c ends a value the name is "ab" and "cd" is left behind; otherwise the five bytes are
    // one name. Placed after "ab", a quote is tested inside a value and not as its opening.
    const std::string typed = std::string("ab") + c + "cd\n";
    Input in(typed, typed.size());
    Name n;
    read_values(in, n);
    EXPECT_EQ(n.trimmed() == "ab", ends_unquoted_value(c)) << "byte " << b << ": " << n.trimmed();
  }
}

/// Read back by the answer reader, as the wizard reads its answers.
template <class T>
T read_back(const std::string& answer) {
  const std::string line = answer + "\n";
  Input in(line, line.size());
  T v{};
  read_values(in, v);
  return v;
}

TEST(AnswerText, QuotedNamesReadBackExactly) {
  EXPECT_EQ(quoted_answer("it's"), "'it''s'");
  EXPECT_EQ(quoted_answer(""), "''");
  // Typed bare, 3*x.txt would be a repeat count and a slash would end the name. Fifty quotes fill
  // a name to its limit while the typed text takes 102 bytes. The reader keeps a \r before the
  // closing quote but drops one before a line end.
  const std::vector<std::string> names = {
      "plain.txt",        " lead, a/b; \"q\"\t end", "it's",  "''",
      std::string(50, '\''), "x\r",                   "\x01\x7f\xff", "3*x.txt",
      "/abs/path.txt",
  };
  for (const std::string& name : names) {
    EXPECT_EQ(read_back<Name>(quoted_answer(name)).trimmed(), name) << quoted_answer(name);
  }
}

TEST(AnswerText, RealsAreShortestAndReadBackExactly) {
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},
      {-0.0, "-0"},
      {1.5e300, "1.5e+300"},
      {std::numeric_limits<double>::denorm_min(), "5e-324"},
      {std::nan(""), "NaN"},
      {std::numeric_limits<double>::infinity(), "Infinity"},
      {-std::numeric_limits<double>::infinity(), "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(real_answer(c.v), c.text);

  for (const double v : {0.1, -0.0, 1.0 / 3.0, 12345678901234567.0, 1e17, -1e-300,
                         std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                         std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()}) {
    const double back = read_back<double>(real_answer(v));
    // Compares the bits, since == would let 0.0 pass for -0.0.
    EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << real_answer(v);
  }
  // NaN equals nothing, itself included, so it is tested outside the loop.
  EXPECT_TRUE(std::isnan(read_back<double>(real_answer(std::nan("")))));
}

TEST(AnswerText, EscapesBytesForEachUse) {
  const std::string bytes = "a\"b\\c\x01 \x7f\xff";
  EXPECT_EQ(escaped(bytes, Escape::message), "a\\\"b\\\\c\\x01 \\x7f\\xff");
  EXPECT_EQ(escaped(bytes, Escape::name), "a\"b\\c\\x01 \\x7f\xff");
  EXPECT_EQ(escaped(bytes, Escape::hex), "6122625c6301207fff");
  // Built by count, since a literal would end at the zero byte.
  EXPECT_EQ(escaped(std::string(1, '\0'), Escape::hex), "00");
  for (const Escape how : {Escape::message, Escape::name, Escape::hex}) EXPECT_EQ(escaped("", how), "");
}

}  // namespace
}  // namespace textio
