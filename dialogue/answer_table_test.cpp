// Answers held as values: how each kind goes into a question's fields and
// back to the line a person would type, and a walk over a table that meets
// a question without an answer.

#include "dialogue/answer_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dialogue/question_kinds.h"
#include "dialogue/stand_in.h"
#include "dialogue/table_answers.h"

namespace textio {
namespace {

TypedAnswer typed(TypedAnswer::Value v) { return TypedAnswer{std::move(v), {}}; }

TEST(AnswerTable, TextIsWhatAPersonWouldType) {
  /// A real list record of 1.5 and -2.5: a blank before each 25-position field.
  const std::string record =
      std::string("   1.5000000000000000     ") + "  -2.5000000000000000     ";
  const LineReader::Place at{-1, record.data(), 0, record.size()};
  const struct {
    TypedAnswer::Value value;
    std::string text;
  } cases[] = {
      {std::int64_t{-2147483648}, "-2147483648"},
      {std::vector<double>{0.1, -0.0, 1e20, std::nan("")}, "0.1 -0 1e+20 NaN"},
      {std::vector<std::int32_t>{1, 4, 3}, "1 4 3"},
      {std::vector<std::int32_t>{}, ""},
      {Name("it's here"), "'it''s here'"},
      {ListInRecord{at, 2}, "1.5000000000000000 -2.5000000000000000"},
      {std::string("1,2,3*0\n"), "1,2,3*0"},
  };
  for (const auto& c : cases) EXPECT_EQ(answer_text(typed(c.value)), c.text) << c.text;
}

TEST(AnswerTable, ValuesFillFieldsOnlyWhenTheyFitExactly) {
  std::int32_t i = 0;
  std::int64_t l = 0;
  double d[3] = {};
  Name n;
  std::vector<std::int32_t> list(3);
  const Target one_int[] = {target(i)};
  const Target one_long[] = {target(l)};
  const Target three_reals[] = {target(d[0]), target(std::span<double>(d + 1, 2))};
  const Target name[] = {target(n)};
  const Target ints[] = {target(std::span<std::int32_t>(list))};

  EXPECT_TRUE(fill_targets(typed(std::int64_t{7}), one_int));
  EXPECT_EQ(i, 7);
  EXPECT_TRUE(fill_targets(typed(std::int64_t{100000000000}), one_long));
  EXPECT_EQ(l, 100000000000);
  EXPECT_FALSE(fill_targets(typed(std::int64_t{2147483648}), one_int)) << "past a 4-byte field";
  EXPECT_TRUE(fill_targets(typed(std::vector<double>{1, 2, 3}), three_reals));
  EXPECT_EQ(d[2], 3);
  EXPECT_FALSE(fill_targets(typed(std::vector<double>{1, 2}), three_reals)) << "too few";
  EXPECT_FALSE(fill_targets(typed(std::vector<double>{1, 2, 3, 4}), three_reals)) << "too many";
  EXPECT_TRUE(fill_targets(typed(Name("a.txt")), name));
  EXPECT_EQ(n.trimmed(), "a.txt");
  EXPECT_TRUE(fill_targets(typed(std::vector<std::int32_t>{5, 6, 7}), ints));
  EXPECT_EQ(list[1], 6);
  EXPECT_FALSE(fill_targets(typed(std::vector<double>{5, 6, 7}), ints)) << "another kind";
  EXPECT_FALSE(fill_targets(typed(std::string("7")), one_int)) << "text is read, not filled";
  EXPECT_FALSE(fill_targets(TypedAnswer{}, one_int));
}

/// Two descriptions of one key (a question asked on two branches) are one
/// answer: a value read on one branch answers the other.
TEST(AnswerTable, OneKeyOneAnswerWhateverTheDescription) {
  constexpr std::string_view lines[] = {"Q"};
  const Question here{.key = "init", .lines = lines};
  const Question there{.key = "init", .lines = lines};
  const Question looped{.key = "init", .lines = lines};
  AnswerTable t;
  t.put(here, 0, typed(std::int64_t{2}));
  t.put(looped, 3, typed(std::int64_t{5}));
  ASSERT_NE(t.find(there, 0), nullptr);
  EXPECT_EQ(std::get<std::int64_t>(t.find(there, 0)->value), 2);
  EXPECT_EQ(t.find(there, 1), nullptr);
  EXPECT_NE(t.find("init.3"), nullptr);
  EXPECT_EQ(t.size(), 2u);
}

TEST(StandIn, TheSmallestThatLeadsOn) {
  std::int32_t i = 0;
  std::int64_t l = 0;
  Name n;
  std::vector<std::int32_t> three(3), none;
  std::vector<double> reals(5);
  const Target one_int[] = {target(i)};
  const Target one_long[] = {target(l)};
  const Target name[] = {target(n)};
  const Target int_list[] = {target(std::span<std::int32_t>(three))};
  const Target empty_list[] = {target(std::span<std::int32_t>(none))};
  const Target real_list[] = {target(std::span<double>(reals))};
  const Allowed menu{1, 3};
  const Allowed yes_no = kYesNo;
  const struct {
    std::span<const Target> targets;
    const Allowed* allowed;
    int refused;
    const char* given;  ///< null: no stand-in is left
  } cases[] = {
      {one_int, &menu, 0, "1\n"},       {one_int, &menu, 2, "3\n"},
      {one_int, &menu, 3, nullptr},     {one_int, &yes_no, 0, "0\n"},
      {one_int, nullptr, 0, "1\n"},     {one_int, nullptr, 4, "5\n"},
      {one_long, nullptr, 0, "1\n"},    {name, nullptr, 0, "''\n"},
      {name, nullptr, 1, nullptr},      {int_list, nullptr, 0, "3*1\n"},
      {empty_list, nullptr, 0, "/\n"},  {real_list, nullptr, 0, "/\n"},
      {real_list, nullptr, 1, nullptr}, {one_int, nullptr, kStandInTries, nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> s = stand_in(c.targets, c.allowed, c.refused);
    if (c.given == nullptr) {
      EXPECT_FALSE(s) << *s;
    } else {
      ASSERT_TRUE(s) << c.given;
      EXPECT_EQ(*s, c.given);
    }
  }
}

constexpr std::string_view kLines[] = {"Q"};
constexpr Question kCount{.key = "count", .lines = kLines};
constexpr Question kChoice{.key = "choice",
                           .kind = Kind::choice,
                           .lines = kLines,
                           .allowed = {1, 2},
                           .error = "Invalid Command"};
constexpr Question kName{.key = "name", .kind = Kind::name, .lines = kLines};

/// A little walk: a count that must be at least 2, a choice, a name.
void walk(Dialogue& io, std::int32_t& count, std::int32_t& choice, Name& name) {
  begin(io, kCount);
  for (;;) {
    read(io, count);
    if (count >= 2) break;
    refuse(io, "too few");
  }
  ask_choice(io, kChoice, choice);
  ask_name(io, kName, name);
}

/// In one walk, every question without an answer is named, each passed
/// with a stand-in the question takes (the count's first ones refused).
TEST(TableAnswers, NamesEveryMissingAnswerInOneWalk) {
  AnswerTable t;
  t.put(kChoice, 0, typed(std::int64_t{2}));
  const std::map<std::string, TypedAnswer> none;
  Dialogue io(std::string_view{}, 1, Sink{-1, nullptr});
  TableAnswers answers(io, t, none);
  io.source = &answers;
  std::int32_t count = 0, choice = 0;
  Name name;
  walk(io, count, choice, name);
  EXPECT_EQ(count, 2) << "the stand-in taken after 1 was refused";
  EXPECT_EQ(choice, 2);
  ASSERT_EQ(answers.missing().size(), 2u);
  EXPECT_EQ(answers.missing()[0].question, &kCount);
  EXPECT_EQ(answers.missing()[1].question, &kName);
}

/// An answer given that its question refuses ends the walk; a setting
/// stands in place of the table's answer, read as typed.
TEST(TableAnswers, ARefusedAnswerEndsTheWalkAndSettingsComeFirst) {
  AnswerTable t;
  t.put(kCount, 0, typed(std::int64_t{5}));
  t.put(kChoice, 0, typed(std::int64_t{2}));
  t.put(kName, 0, typed(Name("a")));
  std::map<std::string, TypedAnswer> settings;
  settings["choice"] = TypedAnswer{std::string("3"), {Origin::Kind::set, 0}};
  Dialogue io(std::string_view{}, 1, Sink{-1, nullptr});
  TableAnswers answers(io, t, settings);
  io.source = &answers;
  std::int32_t count = 0, choice = 0;
  Name name;
  try {
    walk(io, count, choice, name);
    FAIL() << "the choice refuses 3";
  } catch (const Refused& r) {
    EXPECT_EQ(r.question, &kChoice);
    EXPECT_EQ(r.error, "Invalid Command");
  }
  EXPECT_EQ(count, 5);
  EXPECT_TRUE(answers.settings_used().contains("choice"));
  EXPECT_TRUE(answers.missing().empty());
}

}  // namespace
}  // namespace textio
