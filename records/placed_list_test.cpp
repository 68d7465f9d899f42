// Lists read again where their records stand: only fields that the answer
// reader takes to the same value are read so; anything else sends the
// caller to the list's text.

#include "records/placed_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "text/line.h"

namespace textio {
namespace {

/// A list line of fields, each a blank and the text right-aligned in 25.
std::string list_line(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& f : fields) line += ' ' + std::string(kRealWidth - f.size(), ' ') + f;
  return line;
}

LineReader::Place in_memory(const std::string& line) {
  return LineReader::Place{-1, line.data(), 0, line.size()};
}

TEST(PlacedList, ReadsPlainNumbersOnly) {
  struct Case {
    const char* name;
    std::vector<std::string> fields;
    bool read;
  };
  const Case cases[] = {
      {"the wizard's forms",
       {"0.0000000000000000", "-1.3270863267522826E-005", "12345678901234568."},
       true},
      {"a short plain number", {"1e5", "-0", ".5"}, true},
      {"a Fortran exponent", {"1.5D+00"}, false},
      {"a plus sign", {"+1.5"}, false},
      {"a blank field", {""}, false},
      {"not a number", {"NaN"}, false},
      {"an infinity", {"Infinity"}, false},
      {"an overflow", {"1e999"}, false},
      {"a trailing letter", {"1.5x"}, false},
      {"two numbers in a field", {"1 2"}, false},
      {"a repeat count", {"2*1"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string line = list_line(c.fields);
    std::vector<double> out(c.fields.size());
    EXPECT_EQ(list_values_at(in_memory(line), out), c.read);
    EXPECT_EQ(list_length_at(in_memory(line)), c.fields.size());
  }
  std::vector<double> out(3);
  ASSERT_TRUE(list_values_at(in_memory(list_line({"0.5", "-2.25E+002", "1e-3"})), out));
  EXPECT_EQ(out, (std::vector<double>{0.5, -225.0, 0.001}));
}

TEST(PlacedList, RefusesAnotherCountOrLayout) {
  const std::string line = list_line({"1.0", "2.0"});
  std::vector<double> three(3), one(1);
  EXPECT_FALSE(list_values_at(in_memory(line), three));
  EXPECT_FALSE(list_values_at(in_memory(line), one));
  std::string no_blank = line;
  no_blank[0] = '1';  // the field's blank taken by a digit
  std::vector<double> two(2);
  EXPECT_FALSE(list_values_at(in_memory(no_blank), two));
  EXPECT_EQ(list_length_at(in_memory(line + " ")), static_cast<std::size_t>(-1));
}

/// A list longer than the pieces it is read in, in a file: values and
/// bytes compared across the pieces' joins, and nothing past the file's end.
TEST(PlacedList, ReadsAFileInPieces) {
  std::vector<std::string> fields;
  std::vector<double> want;
  for (int i = 0; i < 7000; ++i) {
    char f[32];
    std::snprintf(f, sizeof f, "%.17g", i * 0.37 - 1000);
    fields.emplace_back(f);
    want.push_back(i * 0.37 - 1000);
  }
  const std::string head = "           7\r\n";
  const std::string line = list_line(fields);
  char name[] = "/tmp/placed-list-XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  const std::string bytes = head + line + "\r\n";
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  const LineReader::Place at{fd, nullptr, head.size(), line.size()};
  std::vector<double> out(want.size());
  EXPECT_TRUE(list_values_at(at, out));
  EXPECT_EQ(out, want);
  EXPECT_TRUE(same_bytes_at(at, 0, line));
  EXPECT_TRUE(same_bytes_at(at, 100000, std::string_view(line).substr(100000, 50000)));
  std::string other = line;
  other[150000] = other[150000] == '1' ? '2' : '1';
  EXPECT_FALSE(same_bytes_at(at, 0, other));
  EXPECT_FALSE(same_bytes_at(at, line.size(), "\r\nmore"));  // past the file's end
  ::close(fd);
  ::unlink(name);
}

}  // namespace
}  // namespace textio
