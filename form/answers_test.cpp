/*
 * Tests the keeping and reading back of form answers. The fixture fills the state's answers by key
 * from a recorded dialogue, and the tests change single answers from there. They cover the round
 * trip through labelled text, the messages for lines that cannot be read, the naming of unsaved
 * files and the quoting of the reopening command.
 */
#include "form/answers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/keyed.h"
#include "tests/fixture.h"

namespace fs = std::filesystem;

namespace {

class WebAnswers : public testing::Test {
 protected:
  WebAnswers()
      : work_("web-answers", fs::path(DIALOGUE_DIR) / "full-typical",
              fixture::read_expect(fs::path(DIALOGUE_DIR) / "full-typical" / "expect")) {
    const std::string stream = fixture::slurp(fs::path(DIALOGUE_DIR) / "full-typical" / "answers");
    for (const app::KeyedAnswer& k : app::label_answers(stream)) state_.answers[k.key] = k.text;
  }
  fixture::Workdir work_;
  app::FormState state_;
};

/// Answers of another branch are kept, labelled by their key, after those
/// the form asks; read back in any order they are the answers held.
TEST_F(WebAnswers, EveryAnswerOnEveryBranchComesBack) {
  state_.answers["faulttype"] = "2";
  state_.answers["ramp_decoly_at_tipy"] = "7";
  // This walk, made while faulttype is 2, notes the ramp question in the state. Without it the
  // answer would later be written with its key but no ": " and question after it.
  app::walk(state_);
  state_.answers["faulttype"] = "6";
  state_.answers["nmodels"] = "";  // cleared: no answer
  // The name itself holds " ! ", so reading it back must pass over the first one to find the
  // label.
  state_.answers["errs_file_name"] = "'results ! 2.txt'";
  const std::string text = app::every_answer(state_);
  // The newline in front makes sure the answer begins its line.
  EXPECT_NE(text.find("\n7 ! ramp_decoly_at_tipy: "), std::string::npos) << text;
  EXPECT_NE(text.find("\n! nmodels: "), std::string::npos) << text;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  // A fixed seed gives the same order on each run, so a failure can be repeated.
  std::shuffle(lines.begin(), lines.end(), std::mt19937(7));
  std::string shuffled;
  for (const std::string& l : lines) shuffled += l + "\n";
  std::map<std::string, std::string> back;
  std::string message;
  ASSERT_TRUE(app::answers_by_label(shuffled, "kept.txt", back, message)) << message;
  auto given = state_.answers;
  // A label without a value answers nothing, so the cleared key cannot be in the map read back.
  given.erase("nmodels");
  EXPECT_EQ(back, given);
}

TEST_F(WebAnswers, NothingAnsweredIsNothingToKeep) {
  app::FormState none;
  EXPECT_EQ(app::every_answer(none), "");
  // An answer of blanks alone counts as none, though the map is not empty.
  none.answers["save_file"] = " ";
  EXPECT_EQ(app::every_answer(none), "");
}

TEST_F(WebAnswers, LabelledAnswersThatCannotBeRead) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"a.txt ! save_file: name\n5\n", "f.txt:2: an answer without its label"},
      {"a.txt ! save_file: name\n\nb.txt ! save_file: name\n",
       "f.txt:3: the key save_file is answered on line 1 already"},
      {"3 ! : no key\n", "f.txt:1: no key in the label"},
      {"3 ! two words: x\n", "f.txt:1: no key in the label"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::map<std::string, std::string> into;
    std::string message;
    EXPECT_FALSE(app::answers_by_label(c.text, "f.txt", into, message));
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
  }
}

/// Stops in one second in one folder each keep their answers in a file
/// of their own; none is written over.
TEST_F(WebAnswers, UnsavedFilesNeverClash) {
  std::set<std::string> names;
  for (int i = 0; i < 5; ++i) {
    const std::string name = app::write_unsaved("answer " + std::to_string(i) + "\n");
    ASSERT_FALSE(name.empty());
    // Calls within the same second share a time stamp, so the names differ only by their suffix;
    // insert reports false for a repeated one.
    EXPECT_TRUE(names.insert(name).second) << name;
    EXPECT_EQ(fixture::slurp(name), "answer " + std::to_string(i) + "\n");
  }
  for (const std::string& n : names) EXPECT_EQ(n.rfind("trishear-options-unsaved-", 0), 0u) << n;
}

TEST_F(WebAnswers, TheReopeningCommandNamesThisProgramAndTheFile) {
  const std::string c = app::reopen_command("trishear-options-unsaved-1.txt");
  // The path is absolute, so the command starts with a slash as long as the path needs no quoting;
  // a quoted one would start with a quote.
  EXPECT_EQ(c.front(), '/') << c;
  EXPECT_NE(c.find(" --answers trishear-options-unsaved-1.txt"), std::string::npos) << c;
  EXPECT_NE(app::reopen_command("it's mine.txt").find("'it'\\''s mine.txt'"), std::string::npos);
}

}  // namespace
