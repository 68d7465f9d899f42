/*
 * Checks parse_command_line by its returned CommandLine alone: the action, the file, the settings
 * in their order and the exact text of why. The tables are run row by row with EXPECT, so one
 * failing row does not hide those after it. Reasons are compared whole, so a reworded message,
 * including one that comes from add_setting, has to be changed here too.
 */
#include "wizard/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace app {
namespace {

// Puts a program name in front, since the parser starts at argv[1]; parse({}) thus gives an argc
// of 1. The vector is taken by value, so the insertion leaves a table's row as it was.
CommandLine parse(std::vector<const char*> args) {
  args.insert(args.begin(), "trishear-options");
  return parse_command_line(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, NoArgumentRuns) { EXPECT_EQ(parse({}).action, CommandLine::Action::run); }

TEST(CommandLine, HelpAndVersion) {
  EXPECT_EQ(parse({"--help"}).action, CommandLine::Action::help);
  EXPECT_EQ(parse({"-h"}).action, CommandLine::Action::help);
  EXPECT_EQ(parse({"--version"}).action, CommandLine::Action::version);
}

TEST(CommandLine, ContinueTakesOneFile) {
  // The leading dash matters: this fails if the value is ever checked for looking like an option.
  const CommandLine c = parse({"--continue", "-x.txt"});
  EXPECT_EQ(c.action, CommandLine::Action::continue_file);
  EXPECT_EQ(c.file, "-x.txt");
}

/// "--" goes before a name that begins with a dash, wherever a FILE stands.
TEST(CommandLine, FileAfterDashes) {
  struct Case {
    std::vector<const char*> args;
    CommandLine::Action action;
    const char* file;
  };
  // The row with --set after the dashes checks that the loop goes on at the right argument once
  // "--" is skipped. "--continue --" has no name after it, so "--" itself is the file.
  const Case cases[] = {
      {{"--continue", "--", "-x.txt"}, CommandLine::Action::continue_file, "-x.txt"},
      {{"--continue", "--"}, CommandLine::Action::continue_file, "--"},
      {{"--from", "--", "-x.txt"}, CommandLine::Action::revise_file, "-x.txt"},
      {{"--from", "--", "-x.txt", "--set", "nmodels=5"}, CommandLine::Action::revise_file, "-x.txt"},
      {{"--from", "-x.txt"}, CommandLine::Action::revise_file, "-x.txt"},
      {{"--", "-x.txt"}, CommandLine::Action::named_file, "-x.txt"},
      {{"b1.txt"}, CommandLine::Action::named_file, "b1.txt"},
      {{"a"}, CommandLine::Action::named_file, "a"},
  };
  for (const Case& c : cases) {
    const CommandLine r = parse(c.args);
    EXPECT_EQ(r.action, c.action) << c.file;
    EXPECT_EQ(r.file, c.file);
  }
}

TEST(CommandLine, FromWithSettings) {
  // One --set stands before --from and one after, so both orders are tried. The single quotes
  // belong to the value and must come through unchanged.
  const CommandLine c =
      parse({"--set", "nmodels=100000", "--from", "base.txt", "--set", "save_file='a b.txt'"});
  EXPECT_EQ(c.action, CommandLine::Action::revise_file);
  EXPECT_EQ(c.file, "base.txt");
  // ASSERT ends the test here if the count is wrong, as the indexing below would otherwise read
  // past the end.
  ASSERT_EQ(c.settings.size(), 2u);
  EXPECT_EQ(c.settings[0], (Setting{"nmodels", "100000"}));
  EXPECT_EQ(c.settings[1], (Setting{"save_file", "'a b.txt'"}));
}

/// Whatever else is given is refused, and says what was wrong: a run must
/// not start on a command line it does not understand.
TEST(CommandLine, RefusesTheRest) {
  struct Case {
    std::vector<const char*> args;
    const char* why;
  };
  // Several rows differ only in which check answers first: "--version --help" is judged by its
  // first argument, and "--", "-" and "" are plain arguments, not unknown options. The line break
  // in a value is expected back as the four characters \x0a, so the reason stays on one line.
  const Case cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x.txt"}, "unknown option -x.txt"},
      {{"answers.txt", "b.txt"}, "no argument is taken: answers.txt"},
      {{"-"}, "no argument is taken: -"},
      {{""}, "no argument is taken: "},
      {{"--"}, "no argument is taken: --"},
      {{"--", "a", "b"}, "no argument is taken: a"},
      {{"--", ""}, "no argument is taken: "},
      {{"--continue", "--", "a", "b"}, "--continue takes one FILE"},
      {{"--continue", "--", ""}, "--continue needs the FILE to continue"},
      {{"--help", "x"}, "--help takes no argument"},
      {{"--version", "--help"}, "--version takes no argument"},
      {{"--continue"}, "--continue needs the FILE to continue"},
      {{"--continue", ""}, "--continue needs the FILE to continue"},
      {{"--continue", "a", "b"}, "--continue takes one FILE"},
      {{"--set", "a=1"}, "--set needs --from FILE"},
      {{"--from", "a", "--set", "=1"}, "--set takes KEY=VALUE, not =1"},
      {{"--from", "a", "--set", "x"}, "--set takes KEY=VALUE, not x"},
      {{"--from", "a", "--from", "b"}, "--from takes one FILE"},
      {{"--from"}, "--from needs the FILE"},
      {{"--from", "a", "--bogus"}, "unknown option --bogus"},
      {{"--from", "a", "--set", "nmodels=5\n7"},
       "--set nmodels=5\\x0a7: a value is one answer line, without a line break or other "
       "control character"},
      {{"--from", "a", "--set", "nmodels=10", "--set", "nmodels=20"},
       "--set nmodels=10 and --set nmodels=20 both answer nmodels; give one"},
  };
  for (const Case& c : cases) {
    const CommandLine r = parse(c.args);
    // The expected reason labels the row, as a wrong action alone would not tell which one failed.
    EXPECT_EQ(r.action, CommandLine::Action::refuse) << c.why;
    EXPECT_EQ(r.why, c.why);
  }
}

}  // namespace
}  // namespace app
