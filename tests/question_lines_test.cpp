// Every question the run asks, as the terminal shows it. Each description,
// printed the terminal's way, must give the lines the wizard has always
// written, byte for byte (tests/question_lines.txt; a numbered prompt shows
// the number 7 there). And the list of all questions must be whole: the
// fixtures' answers and answers made up from seeds are walked, and every
// question met must be on it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/run.h"
#include "sections/questions.h"
#include "tests/answer_generator.h"
#include "tests/fixture.h"
#include "textio/question_kinds.h"
#include "textio/tried_answers.h"

namespace fs = std::filesystem;

namespace {

using textio::Question;

/// q's lines as the terminal writes them.
std::string printed(const Question& q) {
  std::string console;
  textio::Dialogue io(std::string_view{}, 1, textio::Sink{-1, &console});
  textio::prompt(io, q, 7);
  io.out.flush();
  return console;
}

std::string all_printed() {
  std::string out;
  for (const Question* q : sections::all_questions()) {
    out += "== " + std::string(q->key) + "\n";
    out += printed(*q);
  }
  return out;
}

TEST(QuestionLines, EveryDescriptionPrintsTheLinesTheWizardHasAlwaysWritten) {
  const fs::path expected = fs::path(SOURCE_DIR) / "tests" / "question_lines.txt";
  const std::string got = all_printed();
  const std::string want = fixture::slurp(expected);
  if (got != want) {
    /// The lines printed now, to compare with the expected file.
    fixture::spit(fs::current_path() / "question_lines.got", got);
  }
  EXPECT_EQ(got, want) << "printed now: " << (fs::current_path() / "question_lines.got");
}

/// The questions that walks of the wizard meet: each fixture's answers in
/// turn (up to a refusal, which ends a trial), and answers made up from
/// seeds.
std::set<const Question*> met_in_walks() {
  std::set<const Question*> met;
  auto walk = [&met](textio::Dialogue& io, textio::AnswerSource& source) {
    std::vector<textio::Asked> log;
    std::string diagnostic;
    io.world = &textio::every_file_there();
    io.asked_log = &log;
    io.source = &source;
    try {
      app::run(io, textio::Sink{-1, &diagnostic}, app::RunOptions{.replace = "-", .trial = true});
    } catch (const textio::Refused&) {
    } catch (const fixture::GeneratedAnswers::Refusal&) {
    }
    for (const textio::Asked& a : log) met.insert(a.question);
  };
  for (const std::string& name : fixture::case_names(DIALOGUE_DIR)) {
    const std::string answers = fixture::slurp(fs::path(DIALOGUE_DIR) / name / "answers");
    std::string console;
    textio::Dialogue io(answers, answers.size(), textio::Sink{-1, &console});
    textio::TriedAnswers lines(io);
    walk(io, lines);
  }
  for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
    std::string console;
    textio::Dialogue io(std::string_view{}, 1, textio::Sink{-1, &console});
    fixture::GeneratedAnswers made(io, seed);
    walk(io, made);
  }
  return met;
}

TEST(QuestionLines, TheListOfAllQuestionsHoldsEveryQuestionAsked) {
  const std::vector<const Question*> all = sections::all_questions();
  const std::set<const Question*> listed(all.begin(), all.end());
  EXPECT_EQ(listed.size(), all.size()) << "a question listed twice";
  const std::set<const Question*> met = met_in_walks();
  for (const Question* q : met) EXPECT_TRUE(listed.count(q)) << q->key << " is not listed";
  for (const Question* q : all) EXPECT_TRUE(met.count(q)) << q->key << " is never asked";
}

}  // namespace
