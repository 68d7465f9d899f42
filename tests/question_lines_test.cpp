// Every question the run asks, as the terminal shows it. Each description,
// printed the terminal's way, must give the lines the wizard has always
// written, byte for byte (tests/question_lines.txt; a numbered prompt shows
// the number 7 there). And the list of all questions must be whole: the
// fixtures' answers and answers made up from seeds are walked, and every
// question met must be on it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/run.h"
#include "dialogue/chain_answers.h"
#include "dialogue/question_kinds.h"
#include "dialogue/tried_answers.h"
#include "sections/questions.h"
#include "tests/answer_generator.h"
#include "tests/fixture.h"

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

/// The expected file's questions in order: each key and its bytes.
std::vector<std::pair<std::string, std::string>> expected_lines() {
  const std::string text = fixture::slurp(fs::path(SOURCE_DIR) / "tests" / "question_lines.txt");
  std::vector<std::pair<std::string, std::string>> out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    if (line.rfind("== ", 0) == 0) {
      out.emplace_back(line.substr(3), std::string());
    } else if (!out.empty()) {
      out.back().second += line + "\n";
    }
    at = end + 1;
  }
  return out;
}

TEST(QuestionLines, EveryDescriptionPrintsTheLinesTheWizardHasAlwaysWritten) {
  const std::vector<const Question*> all = sections::all_questions();
  const auto want = expected_lines();
  ASSERT_EQ(all.size(), want.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i]->key, want[i].first);
    EXPECT_EQ(printed(*all[i]), want[i].second) << all[i]->key;
  }
}

/// A menu written inside a prompt names each item there as the items say:
/// "(1) random", or for no and yes "(0/1)" or "0=no, 1=yes" and the like.
bool prompt_names(const Question& q, const textio::MenuItem& item) {
  std::string text;
  for (const std::string_view line : q.lines) text += std::string(line) + "\n";
  if (q.menu.items.data() == textio::kNoYesItems) {
    const std::regex no_yes(R"(\(0/1\)|0 ?= ?no, 1 ?= ?yes)");
    return std::regex_search(text, no_yes);
  }
  return text.find("(" + std::to_string(item.value) + ") " + std::string(item.words)) !=
         std::string::npos;
}

TEST(QuestionLines, MenusHoldWhatTheirQuestionsTake) {
  for (const Question* q : sections::all_questions()) {
    SCOPED_TRACE(std::string(q->key));
    if (q->kind == textio::Kind::yes_no) {
      EXPECT_EQ(q->menu.items.data(), textio::kNoYesItems) << "a yes/no question offers 0 and 1";
    }
    for (const textio::MenuItem& item : q->menu.items) {
      EXPECT_TRUE(q->allowed.contains(item.value)) << item.value;
      if (q->menu.in_prompt) {
        EXPECT_TRUE(prompt_names(*q, item)) << item.value << " " << item.words;
      }
    }
    if (q->said_default) {
      EXPECT_NE(textio::menu_item(*q, q->said_default->value), nullptr);
    }
  }
}

/// The questions that walks of the wizard meet: each fixture's answers in
/// turn (up to a refusal, which ends a trial), and answers made up from
/// seeds.
std::set<const Question*> met_in_walks() {
  std::set<const Question*> met;
  auto walk = [&met](textio::Dialogue& io, textio::AnswerSource& source) {
    std::string diagnostic;
    io.world = &textio::every_file_there();
    textio::AskedLog log(io, source);
    io.source = &log;
    const app::DiscardedFile trial("-");
    try {
      app::run(io, textio::Sink{-1, &diagnostic}, app::RunOptions{.writing = &trial});
    } catch (const textio::Refused&) {
    } catch (const fixture::GeneratedAnswers::Refusal&) {
    }
    for (const textio::Asked& a : log.asked) met.insert(a.question);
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
