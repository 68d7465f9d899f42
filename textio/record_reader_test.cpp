/*
 * Checks the record parsers against the writers' own formatting, and LineReader on bytes in memory
 * and through a pipe. Valid lines are built by real_field and int_field, which call format_real
 * and format_int, so the layout is not spelled out a second time. Refused lines are mostly written
 * by hand, and the tests look for a telling part of the message rather than the whole. The line
 * tests gather everything through all_lines and compare texts, line ends and counts.
 */
#include "textio/record_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "textio/line.h"

namespace textio {
namespace {

std::string real_field(double v) {
  char f[kRealWidth];
  format_real(v, f);
  return std::string(f, kRealWidth);
}

std::string int_field(std::int64_t v, std::size_t width) {
  // Sized for the wider of the two integer fields, so width may be at most kLongWidth. The string
  // is built with an explicit length, relying on no terminator.
  char f[kLongWidth];
  format_int(v, width, f);
  return std::string(f, width);
}

/// Every value the writers can write reads back as itself, sign of zero
/// and all.
TEST(RecordReader, ReadsBackWhatTheWritersWrite) {
  const double reals[] = {0.0,
                          -0.0,
                          0.1,
                          -0.1,
                          2.0 / 3.0,
                          0.05,
                          1e16,
                          12345678901234567.0,
                          1e17,
                          -1e-300,
                          std::numeric_limits<double>::denorm_min(),
                          std::numeric_limits<double>::max(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::nextafter(0.1, 0.0),
                          9.999999999999999e16};
  std::string line;
  for (const double v : reals) line += " " + real_field(v);
  std::vector<double> back(std::size(reals));
  EXPECT_EQ(parse_reals(line, back), "");
  for (std::size_t i = 0; i < back.size(); ++i) {
    // Compares bytes because -0.0 == 0.0 would hide a lost sign.
    EXPECT_EQ(std::memcmp(&back[i], &reals[i], sizeof(double)), 0) << "value " << i;
  }
  // NaN is checked apart: it equals nothing, and isnan asks nothing about its sign or payload
  // bits.
  double nan = 0;
  EXPECT_EQ(parse_reals(" " + real_field(std::nan("")), std::span<double>(&nan, 1)), "");
  EXPECT_TRUE(std::isnan(nan));

  for (const std::int32_t v : {0, 7, -42, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()}) {
    // Starts at 1, which is none of the values tried, so a parser that stored nothing would be
    // noticed even for 0.
    std::int32_t got = 1;
    EXPECT_EQ(parse_int(" " + int_field(v, kIntWidth), got), "");
    EXPECT_EQ(got, v);
  }
  std::int64_t big = 0;
  // The smallest 8-byte integer takes 20 characters with its sign and leaves no padding in the
  // field.
  EXPECT_EQ(parse_long(" " + int_field(std::numeric_limits<std::int64_t>::min(), kLongWidth), big), "");
  EXPECT_EQ(big, std::numeric_limits<std::int64_t>::min());

  std::int32_t list[3] = {};
  EXPECT_EQ(parse_ints(" " + int_field(1, 11) + " " + int_field(4, 11) + " " + int_field(3, 11), list), "");
  EXPECT_EQ(list[1], 4);
  // An empty span wants an empty line, since no values take no characters.
  EXPECT_EQ(parse_ints("", std::span<std::int32_t>()), "");

  Name n;
  EXPECT_EQ(parse_name(" " + std::string(Name("it's data").full()), n), "");
  EXPECT_EQ(n.trimmed(), "it's data");
  EXPECT_EQ(parse_key(" fit_sigma", "fit_sigma"), "");
  EXPECT_EQ(parse_empty(""), "");
}

/// Lines the writers never make, each with what is said about it.
TEST(RecordReader, RefusesLinesTheWritersNeverMake) {
  struct Case {
    const char* what;
    std::string line;
    std::string finding;  // part of what the parser says
  };
  const std::string one = " " + real_field(1.5);
  const std::vector<Case> ints = {
      {"short", "          7", "(11 characters), where an integer record has 12"},
      {"no leading blank", "x          7", "does not begin with a blank"},
      {"leading zeros", " 00000000007", "where the wizard writes the integer 7 as \"          7\""},
      {"plus sign", "          +7", "no integer as the wizard writes one"},
      {"left-aligned", " 7          ", "no integer as the wizard writes one"},
      {"beyond 4 bytes", " 99999999999", "the integer 99999999999, outside the 4-byte range"},
      {"below 4 bytes", " -2147483649", "outside the 4-byte range"},
      {"not a number", "         abc", "no integer"},
      {"blank", "            ", "no integer"},
  };
  // All lines but the first have the right 12 characters, so they get past the length check to the
  // one they are meant for. An accepted line would give an empty string, in which no finding can
  // be found.
  for (const Case& c : ints) {
    std::int32_t v = 0;
    EXPECT_NE(parse_int(c.line, v).find(c.finding), std::string::npos) << c.what << ": " << parse_int(c.line, v);
  }
  std::int64_t v64 = 0;
  EXPECT_NE(parse_long(" 99999999999999999999", v64).find("outside the 8-byte range"), std::string::npos);

  // Apart from the first two, these lines are 26 characters long. Most of them hold a number that
  // converts well, and are refused only because writing it again gives other bytes.
  const std::vector<Case> reals = {
      {"24 wide", "  1.5000000000000000    ", "(24 characters), where a real record of one value has 26"},
      {"27 wide", one + " ", "(27 characters)"},
      {"16 digits", "   1.500000000000000      ",
       "where the wizard writes that number as \"" + real_field(1.5) + "\""},
      {"E+17 in fixed form", "  100000000000000000.     ",
       "where the wizard writes that number as \"" + real_field(1e17) + "\""},
      {"lower-case nan", "                       nan",
       "where the wizard writes that number as \"" + real_field(std::nan("")) + "\""},
      {"right-aligned fixed", "        1.5000000000000000", "where the wizard writes that number"},
      {"no number", "  one                     ", "no number as the wizard writes one"},
  };
  for (const Case& c : reals) {
    double v = 0;
    const std::string got = parse_reals(c.line, std::span<double>(&v, 1));
    EXPECT_NE(got.find(c.finding), std::string::npos) << c.what << ": " << got;
  }
  double two[2];
  // The x takes the place of the second blank, so the length is still 52 and the check before each
  // value has to catch it.
  EXPECT_NE(parse_reals(one + "x" + real_field(2.0), two).find("without the blank before value 2"),
            std::string::npos);
  // One character inside the second field is replaced, so here the field parser complains and the
  // position is added to its message.
  EXPECT_NE(parse_reals(one + " " + real_field(2.0).replace(3, 1, "x"), two).find("as value 2"),
            std::string::npos);
  EXPECT_NE(parse_reals(one, std::span<double>()).find("where the wizard writes an empty line"),
            std::string::npos);

  Name n;
  EXPECT_NE(parse_name(" bed.txt", n).find("where a name record has 51 characters"), std::string::npos);
  // A key must match to the last character: one blank too many at the end or none at the front is
  // enough to refuse it.
  EXPECT_NE(parse_key(" fit_sigma ", "fit_sigma"), "");
  EXPECT_NE(parse_key("fit_sigma", "fit_sigma"), "");
  EXPECT_EQ(parse_empty(" "), "\" \"");

  std::size_t count = 0;
  EXPECT_EQ(list_length(one + one, kRealWidth, count), "");
  EXPECT_EQ(count, 2u);
  // 27 characters leave a remainder of 1 when divided by 26.
  EXPECT_NE(list_length(one + " ", kRealWidth, count).find("not a whole number of 26-character values"),
            std::string::npos);
}

TEST(RecordReader, ShowsLinesSafely) {
  EXPECT_EQ(shown_line("a\"b\\c\x01\xff"), "\"a\\\"b\\\\c\\x01\\xff\"");
  EXPECT_EQ(shown_line(std::string(50, 'x')), "\"" + std::string(40, 'x') + "\"... (50 characters)");
}

std::vector<std::pair<std::string, LineReader::End>> all_lines(LineReader& r) {
  // Each text is copied into a string because the view is good only until the following next().
  std::vector<std::pair<std::string, LineReader::End>> lines;
  while (r.next()) lines.emplace_back(std::string(r.text()), r.end());
  return lines;
}

TEST(RecordReader, LinesAndTheirEnds) {
  using End = LineReader::End;
  // Holds both line ends, an empty line, a CR in mid-line that must stay, and a last CR without
  // LF, which belongs to the text.
  const std::string bytes = " 1\r\n\r\n lf only\n cr\rinside\r\n last\r";
  LineReader r(bytes);
  const auto lines = all_lines(r);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], std::make_pair(std::string(" 1"), End::crlf));
  EXPECT_EQ(lines[1], std::make_pair(std::string(""), End::crlf));
  EXPECT_EQ(lines[2], std::make_pair(std::string(" lf only"), End::lf));
  EXPECT_EQ(lines[3], std::make_pair(std::string(" cr\rinside"), End::crlf));
  EXPECT_EQ(lines[4], std::make_pair(std::string(" last\r"), End::none));
  EXPECT_EQ(r.number(), 5u);
  EXPECT_FALSE(r.next());

  LineReader empty(std::string_view{});
  EXPECT_FALSE(empty.next());
  EXPECT_EQ(empty.number(), 0u);
}

/// Through a pipe the bytes come in small pieces: lines far longer than the
/// buffer, and line ends split across reads, come out whole.
TEST(RecordReader, LongLinesThroughAPipe) {
  std::string bytes;
  // Longer than 256 KiB, so the 64 KiB buffer has to double three times, to 512 KiB, before the
  // line feed is found.
  const std::string long_line(300000, 'x');
  bytes += long_line + "\r\n";
  bytes += "short\r";
  const std::size_t split_at = bytes.size();
  bytes += "\n";
  for (int i = 0; i < 1000; ++i) bytes += std::to_string(i) + "\r\n";
  // This line starts at byte 304899 and runs past the 524288 bytes of the grown buffer, so its
  // beginning has to be moved to the front.
  bytes += long_line;  // no line end

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // Writing needs its own thread: a pipe holds far less than these 600 KB, and the writer would
  // block with nobody reading. Closing its end lets the reader see the end of the data.
  std::thread writer([&] {
    // The first piece ends between the CR and the LF of a line end.
    std::size_t at = 0;
    for (const std::size_t piece : {split_at, std::size_t{7}, bytes.size()}) {
      // The last piece asks for the full size, and the minimum cuts it down to what remains.
      const std::size_t n = std::min(piece, bytes.size() - at);
      std::size_t done = 0;
      while (done < n) {
        const ssize_t w = ::write(fds[1], bytes.data() + at + done, n - done);
        if (w <= 0) break;
        done += static_cast<std::size_t>(w);
      }
      at += n;
    }
    ::close(fds[1]);
  });
  LineReader r(fds[0]);
  const auto lines = all_lines(r);
  // Joined only after reading to the end, since the writer cannot finish before the pipe is
  // drained.
  writer.join();
  ::close(fds[0]);
  // Two long lines, the short one and 1000 numbers make 1003; the numbers start at index 2, so 999
  // is at 1001.
  ASSERT_EQ(lines.size(), 1003u);
  EXPECT_EQ(lines[0].first, long_line);
  EXPECT_EQ(lines[1].first, "short");
  EXPECT_EQ(lines[1].second, LineReader::End::crlf);
  EXPECT_EQ(lines[1001].first, "999");
  EXPECT_EQ(lines[1002].first, long_line);
  EXPECT_EQ(lines[1002].second, LineReader::End::none);
  EXPECT_EQ(r.error(), 0);
}

}  // namespace
}  // namespace textio
