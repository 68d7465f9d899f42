#include "reader/forgiving.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dialogue/answer_table.h"
#include "dialogue/question_kinds.h"
#include "text/array.h"

namespace textio {
namespace {

/// A person's dialogue: lines handed out one at a time, as a line editor
/// hands them out, so that every wait for a line is a wait.
struct Typed : LineSource {
  explicit Typed(std::string_view typed)
      : input(typed), io(std::string_view{}, 1, Sink{-1, &out}), terminal(io) {
    io.in.read_lines_from(this);
    io.source = &terminal;
  }
  std::string_view next_line() override {
    const std::size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end == std::string_view::npos ? end : end + 1);
    input.remove_prefix(line.size());
    return line;
  }
  std::string shown() {
    io.out.flush();
    return out;
  }
  std::string_view input;
  std::string out;
  Dialogue io;
  TerminalAnswers terminal;
};

std::string lines(std::initializer_list<std::string_view> each) {
  std::string s;
  for (const std::string_view line : each) s += " " + std::string(line) + "\r\n";
  return s;
}

struct SlipCase {
  const char* name;
  const char* typed;
  std::string said;  ///< everything between the first prompt and the last
};

/// One integer, then the same question after each slip, until "7".
TEST(Forgiving, OneNumberAskedAgainAfterEachSlip) {
  const SlipCase cases[] = {
      {"letter", "l\n7\n",
       "Could not read \"l\": not a whole number. This question takes 1 whole number."},
      {"out of range", "2147483648\n7\n",
       "Could not read \"2147483648\": a whole number out of range. This question takes 1 "
       "whole number."},
      {"two values", "7 8\n7\n",
       "Not taken: 7 read, \"8\" left over.\r\n This question takes 1 whole number."},
      {"thousands", "7,000\n7\n",
       "Not taken: 7 read, \",000\" left over.\r\n Write numbers without thousands separators: "
       "7000"},
      {"repeat count", "0*3\n7\n",
       "Could not read the answer: a repeat count of 0. This question takes 1 whole number."},
  };
  for (const SlipCase& c : cases) {
    Typed t(c.typed);
    std::int32_t v = 0;
    say(t.io, "How many?");
    read(t.io, v);
    EXPECT_EQ(v, 7) << c.name;
    EXPECT_EQ(t.shown(), lines({"How many?"}) + " " + c.said + "\r\n" + lines({"How many?"}))
        << c.name;
  }
}

/// What is not a slip is taken as a pipe takes it, with nothing said.
TEST(Forgiving, TakenAsTyped) {
  const struct {
    const char* typed;
    std::int32_t want;
  } cases[] = {{"5 ! nmodels: Enter number of models\n", 5},
               {"5 !\n", 5},
               {"5,\n", 5},
               {"5 /\n", 5},
               {"  5  \r\n", 5}};
  for (const auto& c : cases) {
    Typed t(c.typed);
    std::int32_t v = 0;
    say(t.io, "Q");
    read(t.io, v);
    EXPECT_EQ(v, c.want) << c.typed;
    EXPECT_EQ(t.shown(), lines({"Q"})) << c.typed;
  }
}

TEST(Forgiving, NamesAreQuotedWhereTheyMustBe) {
  const SlipCase cases[] = {
      {"slash inside", "data/dips.txt\n'ok'\n",
       "Not taken: \"data\" read, \"/dips.txt\" left over.\r\n A name that holds / , ; or a blank "
       "must be quoted: 'data/dips.txt'"},
      {"slash first", "/home/me/beds.txt\n'ok'\n",
       "Not taken: a slash ends the answer, so nothing was read and \"home/me/beds.txt\" was left "
       "over.\r\n A name that holds / , ; or a blank must be quoted: '/home/me/beds.txt'"},
      {"blank", "my file's.txt ! comment\n'ok'\n",
       "Not taken: \"my\" read, \"file's.txt\" left over.\r\n A name that holds / , ; or a blank "
       "must be quoted: 'my file''s.txt'"},
      {"too long", "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn\n'ok'\n",
       "Not taken: the name has 60 bytes; a name keeps at most 50 bytes."},
      // 26 letters, 52 bytes in UTF-8: a person counting letters is told why.
      {"too long in bytes",
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
       "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\n'ok'\n",
       "Not taken: the name has 52 bytes (a letter beyond ASCII may take more than one); a name "
       "keeps at most 50 bytes."},
      {"quote not closed right", "'a'b\n'ok'\n",
       "Could not read the answer: a closing quote must be followed by a blank, a comma or the "
       "line end. This question takes a name."},
  };
  for (const SlipCase& c : cases) {
    Typed t(c.typed);
    Name n("old");
    say(t.io, "File?");
    read(t.io, n);
    EXPECT_EQ(n.trimmed(), "ok") << c.name;
    EXPECT_EQ(t.shown(), lines({"File?"}) + " " + c.said + "\r\n" + lines({"File?"})) << c.name;
  }
}

/// A list that failed part way has every value back before the line: a
/// retry that keeps values (a slash) keeps the old ones.
TEST(Forgiving, ListGetsItsValuesBack) {
  Typed t("1 2\n3 x 5\n/\n");
  std::vector<double> v = {7, 8, 9, 10};
  say(t.io, "Values:");
  read_targets(t.io, std::vector<Target>{target(std::span<double>(v))});
  EXPECT_EQ(v, (std::vector<double>{7, 8, 9, 10}));
  EXPECT_EQ(t.shown(), lines({"Values:", "2 more values wanted: 2 of 4 given.",
                              "Could not read item 4 (\"x\"): not a number. This question takes "
                              "4 numbers.",
                              "Values:"}));
}

/// An empty line shows the question's first line again; a line that leaves
/// a list short says how many values are still wanted.
TEST(Forgiving, WaitingIsShown) {
  Typed t("\n1\n\n2 3\n");
  std::vector<std::int32_t> v(3);
  say(t.io, "Title");
  say(t.io, "(1) one");
  read_targets(t.io, std::vector<Target>{target(std::span<std::int32_t>(v))});
  EXPECT_EQ(v, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(t.shown(), lines({"Title", "(1) one", "Title", "2 more values wanted: 1 of 3 given.",
                              "2 more values wanted: 1 of 3 given."}));
}

/// A choice asks again after a slip, and still refuses what it refuses.
TEST(Forgiving, ChoiceQuestion) {
  Typed t("no\n5\n1\n");
  std::int32_t v = 0;
  ask_choice(t.io, v, {"Q? (0/1)"}, kYesNo, "Invalid Command");
  EXPECT_EQ(v, 1);
  EXPECT_EQ(t.shown(), lines({"Q? (0/1)",
                              "Could not read \"no\": not a whole number. This question takes 1 "
                              "whole number.",
                              "Q? (0/1)", "Invalid Command", "Q? (0/1)"}));
}

/// A list whose answer was not taken because a number in it carries
/// thousands separators is told so, wherever the number stands; a list
/// written with commas between its values is not.
TEST(Forgiving, ThousandsSeparatorsInAList) {
  const struct {
    const char* typed;
    const char* mend;
  } cases[] = {
      {"-2,000 2,000 0 1000", "Write numbers without thousands separators: -2000 2000 0 1000"},
      {"1 -2,000, 3 4 5", "Write numbers without thousands separators: 1 -2000, 3 4 5"},
      {"1;+10,000,000 3 4 5", "Write numbers without thousands separators: 1;+10000000 3 4 5"},
      {"1,234.5 6 7 8", "Write numbers without thousands separators: 1234.5 6 7 8"},
      {"1,2,3,4,5", "This question takes 4 numbers."},
      {"-2,0 1 2 3", "This question takes 4 numbers."},
      {"10,00 1 2 3", "This question takes 4 numbers."},
      {"1,0000 2 3 4", "This question takes 4 numbers."},
      {"1 2 3 4 5 ! 1,000", "This question takes 4 numbers."},
  };
  for (const auto& c : cases) {
    const std::string typed = std::string(c.typed) + "\n1 2 3 4\n";
    Typed t(typed);
    std::vector<double> v(4);
    say(t.io, "Limits:");
    read_targets(t.io, std::vector<Target>{target(std::span<double>(v))});
    EXPECT_EQ(v, (std::vector<double>{1, 2, 3, 4})) << c.typed;
    const std::string shown = t.shown();
    EXPECT_NE(shown.find("\r\n " + std::string(c.mend) + "\r\n Limits:\r\n"), std::string::npos)
        << c.typed << "\n" << shown;
  }
}

/// End of input still ends the run.
TEST(Forgiving, EndOfInputStops) {
  Typed t("x\n");
  std::int32_t v = 0;
  say(t.io, "Q");
  EXPECT_THROW(read(t.io, v), Stop);
}

TEST(Forgiving, WhatItTakes) {
  std::int32_t i = 0;
  double d[3] = {};
  Name n;
  const auto takes = [](std::vector<Target> t) { return what_it_takes(t); };
  EXPECT_EQ(takes({}), "no values (an empty line)");
  EXPECT_EQ(takes({target(i)}), "1 whole number");
  EXPECT_EQ(takes({target(std::span<double>(d))}), "3 numbers");
  EXPECT_EQ(takes({target(n)}), "a name");
  EXPECT_EQ(takes({target(i), target(std::span<double>(d)), target(n)}),
            "1 whole number, 3 numbers and a name");
}

/// The one test of an answer taken as typed, as every mode that judges
/// one applies it: left-over text beyond separators and a comment, a cut
/// name, a value the choice does not allow.
TEST(Forgiving, UntakenJudgesTheAnswerAsTyped) {
  const struct {
    const char* typed;
    bool name;
    Untaken expected;
  } cases[] = {
      {"1", false, Untaken::no},
      {"1 , ", false, Untaken::no},
      {"1 ! the first bed", false, Untaken::no},
      {"1 2", false, Untaken::left_over},
      {"1 x", false, Untaken::left_over},
      {"7", false, Untaken::not_allowed},
      {"'a.txt'", true, Untaken::no},
      {"'a.txt' b", true, Untaken::left_over},
      {"'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'", true, Untaken::name_cut},
  };
  const Allowed allowed{1, 2};
  for (const auto& c : cases) {
    std::string line = std::string(c.typed) + "\n";
    Input in(line, line.size(), nullptr);
    in.keep_dropped = true;
    std::int32_t i = 0;
    Name n;
    const Target t = c.name ? target(n) : target(i);
    read_answer(in, std::span<const Target>(&t, 1));
    EXPECT_EQ(untaken(in, std::span<const Target>(&t, 1), c.name ? nullptr : &allowed),
              c.expected)
        << c.typed;
  }
}

/// The line editor is offered an old answer only when the question would
/// take it.
TEST(Forgiving, PrefillOnlyWhatTheQuestionTakes) {
  struct Source : LineSource {
    std::string_view next_line() override {
      lines_given = true;
      return "1 2 3\n";
    }
    void prefill(std::string_view text) override { offered.emplace_back(text); }
    std::vector<std::string> offered;
    bool lines_given = false;
  };
  constexpr std::string_view q_lines[] = {"Q"};
  const Question q{.key = "q", .lines = q_lines};
  const struct {
    const char* old;
    bool list;
    bool offered;
  } cases[] = {{"2", false, true},   {"7", false, false},  {"x", false, false},
               {"1 2", false, false}, {"1 2 3", true, true}, {"1 2", true, false},
               {"1 2 3 4", true, false}};
  for (const auto& c : cases) {
    Source source;
    /// The old answer as a person typed it.
    AnswerTable old;
    old.put(q, 0, TypedAnswer{std::string(c.old), {}});
    Dialogue io(std::string_view{}, 1, Sink{-1, nullptr});
    io.in.read_lines_from(&source);
    io.console_answers.prefill_from(&old);
    if (c.list) {
      std::vector<std::int32_t> v(3);
      begin(io, q);
      read_targets(io, std::vector<Target>{target(std::span<std::int32_t>(v))});
    } else {
      std::int32_t v = 0;
      begin(io, q);
      const Target t = target(v);
      const Allowed allowed{1, 2};
      read_targets(io, std::span<const Target>(&t, 1), &allowed);
    }
    ASSERT_EQ(source.offered.size(), 1u) << c.old;
    EXPECT_EQ(source.offered[0], c.offered ? c.old : "") << c.old;
  }
}

}  // namespace
}  // namespace textio
