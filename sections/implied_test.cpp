// The parameter count is never shown or written by the fault sections, yet
// the initial-model question later reads exactly that many values; these
// cases pin it for every fault type and branch, including counts whose sums
// wrap around the 4-byte range.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

#include "sections/implied.h"
#include "sections/sections.h"

namespace sections {
namespace {

struct Case {
  const char* name;
  std::int32_t tiptosolve;
  const char* answers;  ///< fault type menu onwards
  std::int32_t nparams;
  std::int32_t nsegs = 0;
  std::int32_t nbends = 0;
};

/// A case shows as its name in gtest's output, not as its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

/// Constraint answers after the tip-above question, all no.
#define NO_MORE "0\n0\n0\n0\n0\n0\n"

const Case kCases[] = {
    {"straight", 1, "1\n", 7},
    {"detachment_at_tip", 2, "2\n1\n", 7},
    {"detachment_free", 1, "2\n0\n", 8},
    {"bend_at_tip", 1, "3\n1\n", 8},
    {"bend_free", 1, "3\n0\n1\n", 9},
    {"bend_final_tip", 2, "3\n0\n", 9},
    {"listric_initial_at_tip", 1, "4\n1\n", 8},
    {"listric_initial_free", 1, "4\n0\n", 9},
    {"listric_final", 2, "4\n", 9},
    {"parallel_at_tip", 2, "5\n1\n", 5},
    {"parallel_free", 1, "5\n0\n", 6},
    {"multibend_tip_starts_at_bend", 1, "6\n0\n3\n2\n1\n1\n0\n1\n2\n" NO_MORE, 6, 4, 3},
    {"multibend_tip_not_at_bend", 1, "6\n1\n3\n2\n1\n1\n0\n0\n" NO_MORE, 7, 4, 3},
    {"multibend_final", 2, "6\n3\n2\n1\n2\n0\n" NO_MORE, 7, 4, 3},
    {"circle_initial", 1, "7\n1\n0\n3\n2\n1\n3\n0\n" NO_MORE, 7, 4, 3},
    {"spline", 2, "8\n4\n3\n2\n1\n1\n0\n" NO_MORE, 7, 4, 3},
    {"zero_counts", 2, "8\n2\n0\n0\n0\n1\n0\n" NO_MORE, -5, -2, -3},
    {"counts_wrap_high", 2, "8\n2\n2147483647\n2147483647\n2147483647\n1\n0\n" NO_MORE, -11,
     2147483643, 2147483642},
    {"counts_wrap_high_tip_at_bend", 1,
     "6\n0\n2147483647\n2147483647\n2147483647\n1\n0\n1\n2147483642\n" NO_MORE, -12, 2147483643,
     2147483642},
    {"bends_wrap_low", 2, "8\n2\n-2147483648\n0\n2\n1\n0\n" NO_MORE, -1, -2147483647 - 1,
     2147483647},
};

class Nparams : public testing::TestWithParam<Case> {};

TEST_P(Nparams, FollowsFaultTypeAndCounts) {
  const Case& c = GetParam();
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("nparams-" + std::to_string(::getpid()));
  std::filesystem::remove(file);
  std::string console;
  {
    Dialogue io(c.answers, 1 << 20, textio::Sink{-1, &console});
    io.file.open(file.string());
    Answers a;
    a.tiptosolve = c.tiptosolve;
    fault_geometry(a, io);
    if (a.faulttype >= 6) {
      dimensions_backlimb(a, io);
      kinematic_constraints(a, io);
      EXPECT_EQ(implied(a).nsegs, c.nsegs);
      EXPECT_EQ(implied(a).nbends, c.nbends);
    }
    EXPECT_EQ(implied(a).nparams, c.nparams);
    io.file.close();
  }
  std::filesystem::remove(file);
}

std::string case_name(const testing::TestParamInfo<Case>& p) { return p.param.name; }

INSTANTIATE_TEST_SUITE_P(FaultTypes, Nparams, testing::ValuesIn(kCases), case_name);

}  // namespace
}  // namespace sections
