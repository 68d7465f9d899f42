/*
 * Pins the exact bytes of the record functions. Each case passes a lambda to a helper that opens
 * an options file on a temporary path, runs the lambda, closes the file and reads it back in
 * binary, so the line ends are compared too. One test fixes the layout of each record kind, and
 * the other two vary list length and buffer size to show that splitting a list into pieces leaves
 * no trace in the output.
 */
#include "records/records.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "records/options_file.h"
#include "text/line.h"

namespace textio {
namespace {

namespace fs = std::filesystem;

/// Runs writes against a fresh options file and returns its bytes.
template <class F>
std::string written(F writes) {
  // The process id keeps test processes running at once apart; calls within one process reuse the
  // path, so one call must not run inside another's lambda.
  const fs::path p = fs::temp_directory_path() / ("records-" + std::to_string(::getpid()));
  fs::remove(p);
  {
    OptionsFile f;
    f.open(p.string());
    writes(f);
    f.close();
  }
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  fs::remove(p);
  return s.str();
}

std::string blanks(std::size_t n) { return std::string(n, ' '); }

TEST(Records, EveryKind) {
  // An integer takes 12 bytes, a blank and a right-aligned field of 11: for 7 that is 1 + 10
  // blanks + 1 digit.
  EXPECT_EQ(written([](OptionsFile& f) { int_record(f, 7); }), " " + blanks(10) + "7\r\n");
  EXPECT_EQ(written([](OptionsFile& f) { int_record(f, -42); }), " " + blanks(8) + "-42\r\n");
  EXPECT_EQ(written([](OptionsFile& f) { long_record(f, 100000); }), " " + blanks(14) + "100000\r\n");
  EXPECT_EQ(written([](OptionsFile& f) {
              const std::int32_t v[] = {1, 4, 3};
              int_list_record(f, v);
            }),
            " " + blanks(10) + "1 " + blanks(10) + "4 " + blanks(10) + "3\r\n");
  // The smallest value fills all 11 places, so only the leading blank separates it from its
  // neighbour. It is written as a subtraction because 2147483648 does not fit an int.
  EXPECT_EQ(written([](OptionsFile& f) {
              const std::int32_t v[] = {-2147483647 - 1, 2147483647};
              int_list_record(f, v);
            }),
            " -2147483648  2147483647\r\n");
  EXPECT_EQ(written([](OptionsFile& f) { real_record(f, {1.5}); }),
            " " + blanks(2) + "1.5000000000000000" + blanks(5) + "\r\n");
  EXPECT_EQ(written([](OptionsFile& f) { real_record(f, {1.5, -2.5}); }),
            "   1.5000000000000000" + blanks(7) + "-2.5000000000000000" + blanks(5) + "\r\n");
  EXPECT_EQ(written([](OptionsFile& f) { name_record(f, Name("data.txt")); }),
            " data.txt" + blanks(42) + "\r\n");
  EXPECT_EQ(written([](OptionsFile& f) { name_record(f, Name(std::string(50, 'x'))); }),
            " " + std::string(50, 'x') + "\r\n");
  EXPECT_EQ(written([](OptionsFile& f) { key_record(f, "growth_slip_parameterization"); }),
            " growth_slip_parameterization\r\n");
  EXPECT_EQ(written([](OptionsFile& f) { empty_record(f); }), "\r\n");
  EXPECT_EQ(written([](OptionsFile& f) { real_list_record(f, {}); }), "\r\n");
  EXPECT_EQ(written([](OptionsFile& f) { int_list_record(f, {}); }), "\r\n");
  EXPECT_EQ(written([](OptionsFile& f) {
              const double one[] = {-0.0};
              real_list_record(f, one);
            }),
            "  -0.0000000000000000     \r\n");
}

/// Every list length against every small buffer size: the record's end falls
/// exactly at, one before and one after the end of a piece, and the bytes are
/// those of the list written whole.
TEST(Records, ListPiecesEndAnywhere) {
  // Sizes too small for one element and the line end are raised, to 14 for integers and 28 for
  // reals. With integers, chunk 26 holds exactly two and the line end (24 + 2), while 25 holds
  // one.
  for (std::size_t chunk = 12; chunk <= 80; ++chunk) {
    for (std::size_t n = 1; n <= 12; ++n) {
      std::vector<std::int32_t> ints(n);
      std::vector<double> reals(n);
      std::string int_line, real_line;
      for (std::size_t i = 0; i < n; ++i) {
        // The cast comes before the subtraction, which would wrap in the unsigned type.
        ints[i] = static_cast<std::int32_t>(i * 7) - 20;
        reals[i] = static_cast<double>(i) / 4;
        int_line += make_line(ints[i]).substr(0, 12);
        real_line += written([&](OptionsFile& f) { real_record(f, {reals[i]}); }).substr(0, 26);
      }
      EXPECT_EQ(written([&](OptionsFile& f) { int_list_record(f, ints, chunk); }), int_line + "\r\n")
          << "chunk " << chunk << ", " << n << " integers";
      EXPECT_EQ(written([&](OptionsFile& f) { real_list_record(f, reals, chunk); }),
                real_line + "\r\n")
          << "chunk " << chunk << ", " << n << " reals";
    }
  }
}

/// A list longer than the write buffer is one line, every value in place.
TEST(Records, LongListsAreOneLine) {
  // At 26 bytes a real, 2520 values and the line end take 65522 of the 65536 bytes; 2521 needs a
  // second piece and 5041 a third.
  for (const std::size_t n : {std::size_t{2520}, std::size_t{2521}, std::size_t{5041}, std::size_t{100000}}) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<double>(i) + 0.5;
    const std::string s = written([&](OptionsFile& f) { real_list_record(f, v); });
    ASSERT_EQ(s.size(), 26 * n + 2) << n;
    EXPECT_EQ(s.substr(s.size() - 2), "\r\n");
    // The first newline is the last byte, so no piece ended the line early.
    EXPECT_EQ(s.find('\n'), s.size() - 1);
    char field[kRealWidth];
    format_real(v[n - 1], field);
    EXPECT_EQ(s.substr(26 * (n - 1) + 1, kRealWidth), std::string(field, kRealWidth));
    std::vector<std::int32_t> w(n, -7);
    const std::string t = written([&](OptionsFile& f) { int_list_record(f, w); });
    ASSERT_EQ(t.size(), 12 * n + 2) << n;
  }
}

}  // namespace
}  // namespace textio
