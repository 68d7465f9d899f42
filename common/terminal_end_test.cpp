/*
 * Pins the exact text of finished and left by comparing whole strings. Lines from finished pass
 * through make_line, so they are expected with a leading blank and a CR LF end, while those of
 * left end in a bare newline.
 */
#include "common/terminal_end.h"

#include <gtest/gtest.h>

namespace app {
namespace {

TEST(TerminalEnd, FinishedNamesTheFileAndItsLines) {
  EXPECT_EQ(finished("opts.txt", 16), " Wrote opts.txt: a complete options file of 16 lines.\r\n");
  EXPECT_EQ(finished("one.txt", 1), " Wrote one.txt: a complete options file of 1 line.\r\n");
  // A control byte in a name would act on the terminal.
  EXPECT_EQ(finished("a\x1b[2Jb", 2), " Wrote a\\x1b[2Jb: a complete options file of 2 lines.\r\n");
}

TEST(TerminalEnd, LeftSaysWhereWhatIsKeptAndHowToGoOn) {
  // Shared by all cases: the question comes with a leading blank, and once with a trailing blank
  // and CR LF, yet must read the same.
  const std::string at = "Left at: Tip position is: (section fault tip)\n";
  // The Left values are positional, several of them neighbouring strings, so reordering that
  // struct's fields could shift them without a compile error.
  const struct {
    const char* name;
    Left left;
    std::string said;
  } cases[] = {
      {"records kept",
       {" Tip position is: \r\n", "fault tip", "opts.txt", 5, "trishear-options", ""},
       at + "The 5 records written are kept in opts.txt.\n"
            "To continue: trishear-options --continue 'opts.txt'\n"},
      {"one record",
       {" Tip position is:", "fault tip", "my opts.txt", 1, "./w", ""},
       at + "The 1 record written is kept in my opts.txt.\nTo continue: ./w --continue 'my "
            "opts.txt'\n"},
      {"file named, nothing written",
       {" Tip position is:", "fault tip", "opts.txt", 0, "w", ""},
       at + "Nothing was written to opts.txt.\n"},
      {"no file yet",
       {" Tip position is:", "fault tip", "", 0, "w", ""},
       at + "Nothing was written.\n"},
      {"a revision",
       {" Tip position is:", "fault tip", "new.txt", 7, "w", "old.txt"},
       at + "Nothing was changed: old.txt is as it was.\nTo continue: w --from 'old.txt'\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(left(c.left), c.said) << c.name;
}

}  // namespace
}  // namespace app
