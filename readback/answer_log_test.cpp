/*
 * Drives an answer log with short scripts of steps and compares the text its sink received, and
 * what covered() says, with what each script should give. A sink gathers the pieces, an
 * interpreter turns the letters of a script into calls on the log, and a table of cases goes
 * through one parameterized test. Separate tests take a log that makes no text, lists longer than
 * one piece, and lists without values.
 */
#include "readback/answer_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace sections {
namespace {

// Keeps the pieces apart, so a test can look at the size of each as well as at the joined text.
// The sink's other calls keep their defaults, which refuse places and shown values, so answers
// arrive here as text.
struct Collect : AnswerSink {
  std::vector<std::string> pieces;
  void answers(std::string_view text) override { pieces.emplace_back(text); }
  std::string all() const {
    std::string s;
    for (const std::string& p : pieces) s += p;
    return s;
  }
};

/// Runs steps on a log: "aN" answers N, "T" a record is taken, "C" commit,
/// "hN" holds an answer with fallback N, "fN" fills it with N, "E" the
/// file ends where a run can stop.
void run(AnswerLog& log, std::string_view steps) {
  // The state lives in the log, not here, so a script may be split over several calls on the same
  // log.
  std::istringstream in{std::string(steps)};
  std::string step;
  while (in >> step) {
    // A step without digits counts as 0, so "T" needs no number and "a" would mean the same as
    // "a0".
    const std::int64_t n = step.size() > 1 ? std::stoll(step.substr(1)) : 0;
    switch (step[0]) {
      case 'a':
        log.answer(n);
        break;
      case 'T':
        log.record_taken();
        break;
      case 'C':
        log.commit();
        break;
      case 'h':
        log.hold_answer(n);
        break;
      case 'f':
        log.fill_held(n);
        break;
      case 'E':
        log.file_ended();
        break;
      default:
        FAIL() << "unknown step " << step;
    }
  }
}

struct Case {
  const char* what;
  const char* steps;
  const char* out;  ///< every answer line given out, in order
  // This speaks of records, not of answers: after "T a1 h7 C a2 T a3 C" it is true, though 2 and 3
  // still stand behind the held answer.
  bool covered;     ///< a file that ends here is one a run left
};

class AnswerLogSteps : public ::testing::TestWithParam<Case> {};

TEST_P(AnswerLogSteps, GivesOutOnlyTheAnswersOfRecordsRead) {
  const Case& c = GetParam();
  Collect out;
  AnswerLog log(out, true);
  run(log, c.steps);
  // Nothing closes the log before this comparison, so answers still waiting when the script ends
  // must be absent from the expected text.
  EXPECT_EQ(out.all(), c.out) << c.what << ": " << c.steps;
  EXPECT_EQ(log.covered(), c.covered) << c.what << ": " << c.steps;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerLogSteps,
    ::testing::Values(
        // Answers wait until a record they write is read.
        Case{"no record read: nothing goes out", "a1 a2", "", true},
        Case{"a record taken: not covered yet", "a1 T", "", false},
        Case{"commit gives the waiting answers", "a1 T C", "1\n", true},
        Case{"open records: waiting answers go out first", "a1 T a2", "1\n2\n", false},
        Case{"a no that writes nothing waits after a commit", "T a1 C a0", "1\n", true},
        Case{"... and goes out when a later record is read", "T a1 C a0 T a2 C", "1\n0\n2\n", true},
        Case{"a commit with nothing waiting gives nothing", "T C C", "", true},
        // A held answer keeps its place.
        Case{"filled: in its place, before the answers after it", "T a1 h7 C a2 T a3 C f5",
             "1\n5\n2\n3\n", true},
        Case{"filled: answers after the last commit wait", "T h7 C a2 T a3 C a4 f9", "9\n2\n3\n",
             true},
        Case{"filled: ... and go out with the next record", "T h7 C a2 T a3 C a4 f9 T a5",
             "9\n2\n3\n4\n5\n", false},
        Case{"held behind waiting answers: filled after them", "T a1 C a2 h7 a3 T a4 C f5",
             "1\n2\n5\n3\n4\n", true},
        Case{"held behind waiting answers, nothing read since: all wait", "T a1 C a2 h7 a3 f5",
             "1\n", true},
        Case{"while held nothing goes out, commits included", "T a1 h7 C a2 T a3 C", "1\n", true},
        Case{"a second fill does nothing", "T h7 C f5 f6 T C", "5\n", true},
        // A file that ends while an answer is held.
        Case{"the end gives the fallback in its place", "T a1 h7 C a2 T a3 C a4 E", "1\n7\n2\n3\n",
             true},
        Case{"the end after a fill changes nothing", "T h7 C f5 E", "5\n", true},
        Case{"the end with nothing held gives nothing", "T a1 C a2 E", "1\n", true}));

TEST(AnswerLog, DisabledGivesNothingButFollowsTheRecords) {
  Collect out;
  AnswerLog log(out, false);
  run(log, "a1 T a2 h3");
  EXPECT_FALSE(log.covered());
  run(log, "C a4 f5 E");
  EXPECT_TRUE(log.covered());
  const std::vector<double> two{1.5, 2.5};
  log.answer(std::span<const double>(two));
  log.record_taken();
  log.commit();
  // Looks at the pieces, not the joined text, so that even an empty piece given out fails the
  // test.
  EXPECT_TRUE(out.pieces.empty());
}

TEST(AnswerLog, LongListsAreGivenInPieces) {
  // This makes 3 * 65536 / 4 = 49152 values. As "1.5 " they take 196608 bytes, three pieces; as
  // "-7 " they take 147456 bytes, two pieces and a part, hence the six pieces expected below.
  const std::size_t n = 3 * AnswerLog::kPiece / 4;  // about 3 pieces of "1.5 "
  const std::vector<double> reals(n, 1.5);
  const std::vector<i32> ints(n, -7);
  std::string real_line, int_line;
  for (std::size_t i = 0; i < n; ++i) {
    real_line += i == 0 ? "1.5" : " 1.5";
    int_line += i == 0 ? "-7" : " -7";
  }
  real_line += '\n';
  int_line += '\n';

  for (const bool open : {true, false}) {
    Collect out;
    AnswerLog log(out, true);
    if (open) log.record_taken();
    log.answer(std::span<const double>(reals));
    log.answer(std::span<const i32>(ints));
    if (!open) {
      EXPECT_TRUE(out.pieces.empty()) << "no record read: the lists wait";
      log.record_taken();
      log.commit();
    }
    EXPECT_EQ(out.all(), real_line + int_line) << "open " << open;
    if (open) {
      EXPECT_GE(out.pieces.size(), 6u);
      // A piece may pass kPiece by the text of the number that filled it; 32 bytes leave room for
      // that.
      for (const std::string& p : out.pieces) EXPECT_LT(p.size(), AnswerLog::kPiece + 32);
    }
  }
}

TEST(AnswerLog, AListOfNoValuesStillTakesALine) {
  Collect out;
  AnswerLog log(out, true);
  log.record_taken();
  log.answer(std::span<const double>{});
  log.answer(std::span<const i32>{});
  EXPECT_EQ(out.all(), "\n\n");
}

}  // namespace
}  // namespace sections
