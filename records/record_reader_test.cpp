#include "records/record_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "text/line.h"

namespace textio {
namespace {

std::string real_field(double v) {
  char f[kRealWidth];
  format_real(v, f);
  return std::string(f, kRealWidth);
}

/// An 11-position field for a 4-byte width, a 20-position one for an 8-byte.
std::string int_field(std::int64_t v, std::size_t width) {
  char f[kLongWidth];
  if (width == kIntWidth) {
    format_int(static_cast<std::int32_t>(v), f);
  } else {
    format_int(v, f);
  }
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
    EXPECT_EQ(std::memcmp(&back[i], &reals[i], sizeof(double)), 0) << "value " << i;
  }
  double nan = 0;
  EXPECT_EQ(parse_reals(" " + real_field(std::nan("")), std::span<double>(&nan, 1)), "");
  EXPECT_TRUE(std::isnan(nan));

  for (const std::int32_t v : {0, 7, -42, std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max()}) {
    std::int32_t got = 1;
    EXPECT_EQ(parse_int(" " + int_field(v, kIntWidth), got), "");
    EXPECT_EQ(got, v);
  }
  std::int64_t big = 0;
  EXPECT_EQ(parse_long(" " + int_field(std::numeric_limits<std::int64_t>::min(), kLongWidth), big), "");
  EXPECT_EQ(big, std::numeric_limits<std::int64_t>::min());

  std::int32_t list[3] = {};
  EXPECT_EQ(parse_ints(" " + int_field(1, 11) + " " + int_field(4, 11) + " " + int_field(3, 11), list), "");
  EXPECT_EQ(list[1], 4);
  EXPECT_EQ(parse_ints("", std::span<std::int32_t>()), "");

  Name n;
  EXPECT_EQ(parse_name(" " + std::string(Name("it's data").full()), n), "");
  EXPECT_EQ(n.trimmed(), "it's data");
  EXPECT_EQ(parse_key(" fit_sigma", "fit_sigma"), "");
  EXPECT_EQ(parse_empty(""), "");
}

/// Across every power of ten and each edge of the two forms, the field the
/// writer makes is the only one taken for its value: another 17 digits that
/// read back as the same number (the last digit one off) are refused.
TEST(RecordReader, OneFormOfEachNumber) {
  std::vector<double> values;
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> unit(1.0, 10.0);
  for (int p = -7; p <= 18; ++p) {
    for (int i = 0; i < 3000; ++i) {
      const double v = unit(rng) * std::pow(10.0, p);
      values.push_back(i % 2 == 0 ? v : -v);
    }
    const double edge = std::pow(10.0, p);
    for (const double x : {edge, std::nextafter(edge, 0.0), std::nextafter(edge, 1e300)})
      values.push_back(x);
  }
  for (std::uint64_t bits = 0x3fb0000000000000; bits < 0x4380000000000000; bits += 0x0000b0a0f0e01203) {
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);  // bit patterns from 2^-4 to 2^57
  }
  values.push_back(0.1);
  values.push_back(std::nextafter(0.1, 1.0));
  values.push_back(0.5);
  values.push_back(9007199254740993.0);
  std::size_t refused = 0;
  for (const double v : values) {
    const std::string field = real_field(v);
    double back = 0;
    ASSERT_EQ(parse_reals(" " + field, std::span<double>(&back, 1)), "") << field;
    ASSERT_EQ(back, v) << field;
    // The last digit of the mantissa, one off either way.
    const std::size_t start = field.find_first_not_of(' ');
    const std::size_t end = field.find_first_of("E ", start);
    const std::size_t last = field[end - 1] == '.' ? end - 2 : end - 1;
    for (const int step : {-1, 1}) {
      std::string other = field;
      const int digit = other[last] - '0' + step;
      if (digit < 0 || digit > 9) continue;
      other[last] = static_cast<char>('0' + digit);
      double read = 0;
      const std::string said = parse_reals(" " + other, std::span<double>(&read, 1));
      double same = 0;
      std::from_chars(other.data() + start, other.data() + other.size(), same);
      if (same != v) continue;  // another number: not this case
      ++refused;
      EXPECT_NE(said.find("where the wizard writes that number as \"" + field.substr(0, 24)),
                std::string::npos)
          << other << ": " << said;
    }
  }
  EXPECT_GT(refused, 1000u) << "the neighbours that read as the same number were tried";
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
  for (const Case& c : ints) {
    std::int32_t v = 0;
    EXPECT_NE(parse_int(c.line, v).find(c.finding), std::string::npos) << c.what << ": " << parse_int(c.line, v);
  }
  std::int64_t v64 = 0;
  EXPECT_NE(parse_long(" 99999999999999999999", v64).find("outside the 8-byte range"), std::string::npos);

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
  EXPECT_NE(parse_reals(one + "x" + real_field(2.0), two).find("without the blank before value 2"),
            std::string::npos);
  EXPECT_NE(parse_reals(one + " " + real_field(2.0).replace(3, 1, "x"), two).find("as value 2"),
            std::string::npos);
  EXPECT_NE(parse_reals(one, std::span<double>()).find("where the wizard writes an empty line"),
            std::string::npos);

  Name n;
  EXPECT_NE(parse_name(" bed.txt", n).find("where a name record has 51 characters"), std::string::npos);
  EXPECT_NE(parse_key(" fit_sigma ", "fit_sigma"), "");
  EXPECT_NE(parse_key("fit_sigma", "fit_sigma"), "");
  EXPECT_EQ(parse_empty(" "), "\" \"");

  std::size_t count = 0;
  EXPECT_EQ(list_length(one + one, kRealWidth, count), "");
  EXPECT_EQ(count, 2u);
  EXPECT_NE(list_length(one + " ", kRealWidth, count).find("not a whole number of 26-character values"),
            std::string::npos);
}

TEST(RecordReader, ShowsLinesSafely) {
  EXPECT_EQ(shown_line("a\"b\\c\x01\xff"), "\"a\\\"b\\\\c\\x01\\xff\"");
  EXPECT_EQ(shown_line(std::string(50, 'x')), "\"" + std::string(40, 'x') + "\"... (50 characters)");
  // Only the beginning held: the same words as for the whole line.
  EXPECT_EQ(shown_line(std::string(64, 'x'), 300000), shown_line(std::string(300000, 'x')));
  EXPECT_EQ(shown_line("short", 5), shown_line("short"));
}

/// A line's length is said once, and it is the line's true length, however
/// long the line and whatever shows of it.
TEST(RecordReader, SaysALinesLengthOnce) {
  const std::string x40 = "\"" + std::string(40, 'x') + "\"...";
  std::size_t count = 0;
  std::int32_t v = 0;
  Name n;
  double reals[2];
  // A list of five integers with three blanks after it.
  EXPECT_EQ(list_length(std::string(63, 'x'), kIntWidth, count),
            x40 + " (63 characters), not a whole number of 12-character values");
  EXPECT_EQ(list_length(" 1", kIntWidth, count),
            "\" 1\" (2 characters), not a whole number of 12-character values");
  EXPECT_EQ(parse_int(std::string(50, 'x'), v),
            x40 + " (50 characters), where an integer record has 12 characters");
  EXPECT_EQ(parse_name(std::string(300000, 'x'), n),
            x40 + " (300000 characters), where a name record has 51 characters");
  EXPECT_EQ(parse_reals(std::string(41, 'x'), reals),
            x40 + " (41 characters), where a real record of 2 values has 52 characters");
  EXPECT_EQ(parse_key(std::string(41, 'x'), "fit_sigma"), x40 + " (41 characters)");

  // What the parsers say of a line held whole, said of its beginning and
  // length alone (a line read in pieces).
  const std::string beginning(64, 'x');
  for (const std::size_t length : {std::size_t{41}, std::size_t{300000}}) {
    const std::string line(length, 'x');
    EXPECT_EQ(unheld_line_problem(Record::int32, beginning, length), parse_int(line, v));
    EXPECT_EQ(unheld_line_problem(Record::name, beginning, length), parse_name(line, n));
    EXPECT_EQ(unheld_line_problem(Record::real, beginning, length, 2), parse_reals(line, reals));
    EXPECT_EQ(unheld_line_problem(Record::real, beginning, length, 0),
              parse_reals(line, std::span<double>()));
    EXPECT_EQ(unheld_line_problem(Record::key, beginning, length), parse_key(line, "fit_sigma"));
    EXPECT_EQ(unheld_line_problem(Record::empty, beginning, length), parse_empty(line));
    EXPECT_EQ(unheld_line_problem(Record::real_list, beginning, length),
              list_length(line, kRealWidth, count));
  }
  EXPECT_EQ(unheld_line_problem(Record::int_list, beginning, 12 * 30000), "");
}

/// Each line whole: what text() holds, then its pieces.
std::vector<std::pair<std::string, LineReader::End>> all_lines(LineReader& r) {
  std::vector<std::pair<std::string, LineReader::End>> lines;
  while (r.next()) {
    std::string line(r.text());
    if (!r.whole())
      for (std::string_view p = r.piece(); !p.empty(); p = r.piece()) line += p;
    lines.emplace_back(std::move(line), r.end());
  }
  return lines;
}

TEST(RecordReader, LinesAndTheirEnds) {
  using End = LineReader::End;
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

/// Bytes through a pipe, written in pieces of the sizes given (the last
/// size repeats), so that reads end wherever the test wants.
class Piped {
 public:
  Piped(std::string bytes, std::vector<std::size_t> pieces) : bytes_(std::move(bytes)) {
    if (::pipe(fds_) != 0) throw std::runtime_error("pipe");
    writer_ = std::thread([this, pieces] {
      std::size_t at = 0;
      for (std::size_t i = 0; at < bytes_.size(); ++i) {
        const std::size_t n = std::min(pieces[std::min(i, pieces.size() - 1)], bytes_.size() - at);
        std::size_t done = 0;
        while (done < n) {
          const ssize_t w = ::write(fds_[1], bytes_.data() + at + done, n - done);
          if (w <= 0) return;
          done += static_cast<std::size_t>(w);
        }
        at += n;
      }
      ::close(fds_[1]);
      fds_[1] = -1;
    });
  }
  ~Piped() {
    writer_.join();
    ::close(fds_[0]);
  }
  int fd() const { return fds_[0]; }

 private:
  std::string bytes_;
  int fds_[2] = {-1, -1};
  std::thread writer_;
};

/// Lines far longer than what is held, line ends split across reads: they
/// come out whole, piece by piece.
TEST(RecordReader, LongLinesThroughAPipe) {
  std::string bytes;
  const std::string long_line(300000, 'x');
  bytes += long_line + "\r\n";
  bytes += "short\r";
  const std::size_t split_at = bytes.size();
  bytes += "\n";
  for (int i = 0; i < 1000; ++i) bytes += std::to_string(i) + "\r\n";
  bytes += long_line + "\r";
  const std::size_t cr_at = bytes.size();
  bytes += "\n" + long_line;  // no line end

  // The first piece ends between the CR and the LF of a line end.
  const Piped pipe(bytes, {split_at, 7, cr_at - split_at - 7, 1, 4096});
  LineReader r(pipe.fd());
  const auto lines = all_lines(r);
  ASSERT_EQ(lines.size(), 1004u);
  EXPECT_EQ(lines[0].first, long_line);
  EXPECT_EQ(lines[0].second, LineReader::End::crlf);
  EXPECT_EQ(lines[1].first, "short");
  EXPECT_EQ(lines[1].second, LineReader::End::crlf);
  EXPECT_EQ(lines[1001].first, "999");
  EXPECT_EQ(lines[1002].first, long_line);
  EXPECT_EQ(lines[1002].second, LineReader::End::crlf);
  EXPECT_EQ(lines[1003].first, long_line);
  EXPECT_EQ(lines[1003].second, LineReader::End::none);
  EXPECT_EQ(r.error(), 0);
}

/// A list far longer than what is held is read value by value, values split
/// across reads included; a fault deep inside is found where it stands.
TEST(RecordReader, LongListsInPieces) {
  std::vector<double> values;
  std::string line;
  for (int i = 0; i < 20000; ++i) {
    values.push_back(std::ldexp(static_cast<double>(i) - 777.25, i % 40 - 20));
    line += " " + real_field(values.back());
  }
  {
    const Piped pipe(line + "\r\n" + " next\r\n", {4099});
    LineReader r(pipe.fd());
    ASSERT_TRUE(r.next());
    EXPECT_FALSE(r.whole());
    Array<double> got;
    EXPECT_EQ(read_real_list(r, got, RealListReading{.exact = false}), "");
    EXPECT_EQ(r.end(), LineReader::End::crlf);
    ASSERT_EQ(got.size(), values.size());
    EXPECT_TRUE(std::equal(values.begin(), values.end(), got.span().begin()));
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.text(), " next");
  }
  {
    // From a file the values go straight into an array as long as the file
    // allows, cut to the list's length at its end.
    char path[] = "/tmp/record-reader-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string bytes = line + "\r\n" + line;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    LineReader r(fd);
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(r.next());
      Array<double> got;
      EXPECT_EQ(read_real_list(r, got, RealListReading{.exact = false}), "");
      EXPECT_EQ(r.end(), i == 0 ? LineReader::End::crlf : LineReader::End::none);
      ASSERT_EQ(got.size(), values.size());
      EXPECT_TRUE(std::equal(values.begin(), values.end(), got.span().begin()));
    }
    ::close(fd);
    ::unlink(path);
  }
  {
    std::string bad = line;
    bad[26 * 15000 + 5] = 'x';
    const Piped pipe(bad + "\r\n", {65536});
    LineReader r(pipe.fd());
    ASSERT_TRUE(r.next());
    Array<double> got;
    EXPECT_NE(read_real_list(r, got).find("as value 15001"), std::string::npos);
    EXPECT_FALSE(r.next());
  }
  {
    const Piped pipe(line + " 1\n", {65536});
    LineReader r(pipe.fd());
    ASSERT_TRUE(r.next());
    Array<double> got;
    EXPECT_EQ(read_real_list(r, got), "\"" + line.substr(0, 40) +
                                          "\"... (520002 characters), not a whole number of "
                                          "26-character values");
  }
  {
    std::string ints;
    for (int i = 0; i < 30000; ++i) ints += " " + int_field(i - 15000, kIntWidth);
    const Piped pipe(ints + "\r\n", {1000});
    LineReader r(pipe.fd());
    ASSERT_TRUE(r.next());
    Array<std::int32_t> got;
    EXPECT_EQ(read_int_list(r, got), "");
    ASSERT_EQ(got.size(), 30000u);
    EXPECT_EQ(got.span()[29999], 14999);
  }
}

/// A list line is read again from where it stands, in memory or in a file
/// (past the bytes held, a line before it), as its fields stand: blanks
/// dropped, one between, handed on in pieces; bytes gone from the file end
/// it early, with the count of fields given.
TEST(RecordReader, ListLinesReadAgainFromTheirPlace) {
  std::string line, want;
  for (int i = 0; i < 20000; ++i) {
    const double v = std::ldexp(static_cast<double>(i) - 777.25, i % 40 - 20);
    line += " " + real_field(v);
    std::string f = real_field(v);
    f.erase(0, f.find_first_not_of(' '));
    f.erase(f.find_last_not_of(' ') + 1);
    want += (want.empty() ? "" : " ") + f;
  }
  // A field as another writer may leave it: blanks on both sides.
  line.replace(1, kRealWidth, "   1.5                   ");
  want.replace(0, want.find(' '), "1.5");
  const std::string bytes = " first\r\n" + line + "\r\n" + " next\r\n";
  const auto again = [&](LineReader& r, std::size_t piece) {
    std::string text, all;
    std::size_t pieces = 0;
    const std::size_t n = list_fields_text(r.place(), kRealWidth, text, piece, [&](std::string& t) {
      EXPECT_GE(t.size(), piece);
      all += t;
      t.clear();
      ++pieces;
    });
    all += text;
    return std::make_tuple(n, all, pieces);
  };
  {
    LineReader r(bytes);
    ASSERT_TRUE(r.next() && r.next());
    ASSERT_TRUE(r.rereadable());
    const auto [n, text, pieces] = again(r, 1000);
    EXPECT_EQ(n, 20000u);
    EXPECT_EQ(text, want);
    EXPECT_GT(pieces, 100u);
  }
  char path[] = "/tmp/record-reader-again-XXXXXX";
  const int fd = ::mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  {
    LineReader r(fd, 4096, 1000);
    ASSERT_TRUE(r.next() && r.next());
    ASSERT_TRUE(r.rereadable());
    EXPECT_FALSE(r.whole());
    Array<double> got;
    EXPECT_EQ(read_real_list(r, got, RealListReading{.exact = false}), "");
    EXPECT_EQ(std::get<1>(again(r, 65536)), want);
    // The file cut inside the list: the fields before the cut, no more.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(8 + 26 * 15000 + 10)), 0);
    const auto [n, text, pieces] = again(r, 65536);
    EXPECT_EQ(n, 15000u);
    EXPECT_EQ(text, want.substr(0, text.size()));
  }
  ::close(fd);
  ::unlink(path);
  // Through a pipe a line cannot be read again.
  const Piped pipe(bytes, {4099});
  LineReader r(pipe.fd());
  EXPECT_FALSE(r.rereadable());
  while (r.next()) {
  }
}

/// A fault in a list is told in the same words whether the line is held
/// whole or read in pieces; a line whose length is wrong is told so first,
/// whatever stands inside it.
TEST(RecordReader, ListFaultsWordedAlikeWholeOrInPieces) {
  std::string line;
  // Longer than the reader's whole buffer (hold and one read): never held whole.
  for (int i = 0; i < 16000; ++i) line += " " + real_field(i * 0.25);
  struct Case {
    const char* what;
    std::string line;
  };
  std::vector<Case> cases = {
      {"a value the wizard never writes", line},
      {"a blank missing", line},
      {"a blank missing, then the length wrong", line + "x"},
      {"the length wrong", line + "  "},
      {"a list of the wrong length with a fault near its start", line + "x"},
  };
  cases[0].line[26 * 9000 + 3] = 'x';
  cases[1].line[26 * 299] = '+';
  cases[2].line[26 * 299] = '+';
  cases[4].line[26 + 5] = 'x';
  for (const Case& c : cases) {
    const std::string bytes = c.line + "\r\n";
    LineReader whole(bytes);
    ASSERT_TRUE(whole.next());
    ASSERT_TRUE(whole.whole());
    Array<double> got;
    const std::string said = read_real_list(whole, got);
    EXPECT_NE(said, "") << c.what;

    const Piped pipe(bytes, {4093});
    LineReader pieces(pipe.fd());
    ASSERT_TRUE(pieces.next());
    ASSERT_FALSE(pieces.whole()) << c.what;
    EXPECT_EQ(read_real_list(pieces, got), said) << c.what;
    pieces.finish();
    EXPECT_EQ(pieces.end(), LineReader::End::crlf) << c.what;
  }
}

}  // namespace
}  // namespace textio
