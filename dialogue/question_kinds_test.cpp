/*
 * Runs the question functions on scripted answers and compares the exact text they write, down to
 * leading blanks and line ends. A Console is given its whole input as one string; the test asks,
 * flushes io.out and then reads the collected output. The cases go from plain lines through
 * numbered prompts and menus to refused, empty and unreadable answers.
 */
#include "dialogue/question_kinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/stop.h"

namespace textio {
namespace {

struct Console {
  // out must stay declared before io: io takes its address while being built, and members are
  // destroyed in reverse order, so the string outlives the dialogue that writes to it.
  explicit Console(std::string_view input) : io(input, 5, Sink{-1, &out}) {}
  std::string out;
  Dialogue io;
};

TEST(Say, LayoutOfTextsAndIntegers) {
  Console c("");
  say(c.io, "Enter number of first bed in group ", 2);
  say(c.io, "a", "b", 3, 4, "c");
  say(c.io);
  c.io.out.flush();
  const std::string ten(10, ' ');
  // A number fills twelve columns: 2 follows eleven blanks, besides the blank that ends the text.
  // Neighbouring texts join with nothing between, a text after a number gets one blank, and a call
  // with no items writes a bare line end.
  EXPECT_EQ(c.out, " Enter number of first bed in group  " + ten + "2\r\n" +  //
                       " ab " + ten + "3 " + ten + "4 c\r\n" +                //
                       "\r\n");
}

/// A shown number stands between the first two lines, or ends a numbered
/// question of one line with no blank after it; the listing names it N.
TEST(Prompt, NumberedLines) {
  constexpr std::string_view between[] = {"Enter minimum dips for all ", " beds:", "next"};
  constexpr std::string_view at_end[] = {"Enter number of first bed in group "};
  const Question q_between{.key = "b", .lines = between, .numbered = true};
  const Question q_at_end{.key = "e", .lines = at_end, .numbered = true};
  Console c("");
  prompt(c.io, q_between, 3);
  prompt(c.io, q_at_end, 2);
  c.io.out.flush();
  const std::string ten(10, ' ');
  EXPECT_EQ(c.out, " Enter minimum dips for all  " + ten + "3  beds:\r\n next\r\n" +
                       " Enter number of first bed in group  " + ten + "2\r\n");
  // The listing puts N in place of the wide number field and leaves out "next", the line after the
  // numbered one.
  EXPECT_EQ(listing(q_between), "Enter minimum dips for all N beds:");
  EXPECT_EQ(listing(q_at_end), "Enter number of first bed in group N");
}

TEST(AskChoice, RefusalShowsAllLinesOrNone) {
  {
    // 0 and 3 lie just outside 1 to 2, so both bounds are tried and the menu appears three times.
    Console c("0\n3\n2\n");
    std::int32_t v = 0;
    ask_choice(c.io, v, {"Tip position is:", "(1) Initial", "(2) Final"}, Allowed{1, 2},
               "Invalid Command");
    c.io.out.flush();
    EXPECT_EQ(v, 2);
    const std::string menu = " Tip position is:\r\n (1) Initial\r\n (2) Final\r\n";
    EXPECT_EQ(c.out, menu + " Invalid Command\r\n" + menu + " Invalid Command\r\n" + menu);
  }
  {
    Console c("7\n1\n");
    std::int32_t v = 0;
    // With Again::none the line after the refused 7 is read with no second prompt.
    ask_choice(c.io, v, {"Q?"}, kYesNo, "Invalid Command", Again::none);
    c.io.out.flush();
    EXPECT_EQ(v, 1);
    EXPECT_EQ(c.out, " Q?\r\n Invalid Command\r\n");
  }
  {
    // an empty answer keeps the field, which may be allowed already
    Console c(",\n");
    std::int32_t v = 1;
    ask_choice(c.io, v, {"Q?"}, kYesNo, "Invalid Command");
    EXPECT_EQ(v, 1);
  }
  {
    Console c("1\n5\n");
    std::int32_t v = 0;
    ask_choice(c.io, v, {"Knots?"}, at_least(2), "Error", Again::none);
    EXPECT_EQ(v, 5);
  }
}

/// A described menu: the items a section offers only, the lead once (a
/// refusal shows the rest again), a menu in the prompt left as it is.
TEST(AskChoice, DescribedMenuOffersItsItems) {
  constexpr std::string_view lead[] = {"Note: once"};
  constexpr std::string_view lines[] = {"Pick:"};
  constexpr MenuItem items[] = {{1, "one", " "}, {2, "two"}, {3, "three"}};
  constexpr std::string_view after[] = {"  (then)"};
  const Question q{.key = "q",
                   .kind = Kind::choice,
                   .lead = lead,
                   .lines = lines,
                   .menu = {.items = items, .indent = "  ", .after = after},
                   .allowed = {1, 3},
                   .error = "Invalid Command"};
  Console c("9\n3\n");
  std::int32_t v = 0;
  // 2 is inside the allowed range but not offered, so its line must not appear.
  const std::int32_t offered[] = {1, 3};
  ask_choice(c.io, q, v, offered);
  c.io.out.flush();
  EXPECT_EQ(v, 3);
  // Three blanks lead each item, one from the console and two from the indent; the blank after
  // "one" is that item's pad.
  const std::string shown = " Pick:\r\n   (1) one \r\n   (3) three\r\n   (then)\r\n";
  EXPECT_EQ(c.out, " Note: once\r\n" + shown + " Invalid Command\r\n" + shown);
  EXPECT_EQ(c.io.offered, (std::vector<std::int32_t>{1, 3}));
  Console once("1\n");
  ask_choice(once.io, q, v);
  EXPECT_EQ(once.io.question, " Note: once\r\n") << "a stop names the lead";

  constexpr std::string_view in_prompt[] = {"Be (1) one or (2) two?"};
  const Question p{.key = "p",
                   .kind = Kind::choice,
                   .lines = in_prompt,
                   .menu = {.items = items, .in_prompt = true},
                   .allowed = {1, 2}};
  Console d("2\n");
  ask_choice(d.io, p, v);
  d.io.out.flush();
  EXPECT_EQ(d.out, " Be (1) one or (2) two?\r\n");
  EXPECT_TRUE(d.io.offered.empty());
}

TEST(AskChoice, UnreadableAnswerStopsWithoutErrorLine) {
  Console c("abc\n");
  std::int32_t v = 0;
  try {
    ask_choice(c.io, v, {"Q? (0/1)"}, kYesNo, "Invalid Command");
    FAIL() << "no stop";
  } catch (const Stop& s) {
    EXPECT_EQ(s.message, "Bad integer for item 1 in list input");
    EXPECT_EQ(s.status(), 2);
  }
  c.io.out.flush();
  // Text that is no integer leaves through Stop, so neither the error line nor a second prompt
  // follows.
  EXPECT_EQ(c.out, " Q? (0/1)\r\n");
}

}  // namespace
}  // namespace textio
