#include "console/completion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace textio {
namespace {

namespace fs = std::filesystem;

/// A folder laid out as a person's working folder, with names that the
/// answer reader would cut when unquoted.
class CompleteName : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"data", "my data", "runs", "runs/one", "runs/two"}) fs::create_directories(dir_ / d);
    for (const char* f : {"dip.txt", "params.txt", "data/beds.txt", "my data/beds.txt", "it's.txt",
                          "our team's.txt", "bo th'\".txt", "3*x.txt", ".hidden", "p1.txt"})
      std::ofstream(dir_ / f) << "x";
  }
  void TearDown() override { fs::remove_all(dir_); }
  Completion tab(std::string_view line) const { return complete_name(line, dir_.string()); }

  fs::path dir_ = fs::temp_directory_path() / ("complete-" + std::to_string(::getpid()));
};

TEST_F(CompleteName, ReplacesTheWordWithWhatTheReaderTakesWhole) {
  struct Case {
    const char* typed;  // the line up to the cursor
    const char* after;  // the same after Tab
  };
  const Case cases[] = {
      {"di", "dip.txt"},                              // a unique file, nothing to quote
      {"1, di", "1, dip.txt"},                        // the word after a separator
      {"da", "'data/"},                               // a folder: its slash, so quoted, left open
      {"data/b", "'data/beds.txt'"},                  // a file in a folder: both quotes
      {"'data/b", "'data/beds.txt'"},                 // the quote typed is kept
      {"\"data/b", "\"data/beds.txt\""},             // of either kind
      {"x 'my", "x 'my data/"},                       // a blank inside the quotes
      {"'my data/", "'my data/beds.txt'"},
      {"it", "it's.txt"},                             // a quote not first is part of the name
      {"our", "\"our team's.txt\""},                  // one to quote with an apostrophe: double quotes
      {"'our", "'our team''s.txt'"},                  // inside typed apostrophes it is doubled
      {"bo", "'bo th''\".txt'"},                      // both kinds: apostrophes, the one doubled
      {"3", "'3*x.txt'"},                             // unquoted it would be a repeat count
      {".h", ".hidden"},                              // hidden names only when asked for
      {"runs/", "'runs/"},                            // two folders: only the quote is added
      {"runs/o", "'runs/one/"},
      {"par", "params.txt"},
      {"'a b' di", "'a b' dip.txt"},                  // a closed quoted value before it
  };
  for (const Case& c : cases) {
    const std::string typed = c.typed;
    const Completion got = tab(typed);
    EXPECT_EQ(typed.substr(0, typed.size() - got.erase) + got.insert, c.after) << "typed " << typed;
    EXPECT_TRUE(got.choices.empty()) << "typed " << typed;
  }
}

TEST_F(CompleteName, ListsTheChoicesWhenNothingCanBeAdded) {
  struct Case {
    const char* typed;
    std::vector<std::string> choices;
  };
  const Case cases[] = {
      {"p", {"p1.txt", "params.txt"}},
      {"'runs/", {"one/", "two/"}},
      {"", {"3*x.txt", "bo th'\".txt", "data/", "dip.txt", "it's.txt", "my data/", "our team's.txt", "p1.txt",
        "params.txt", "runs/"}},
  };
  for (const Case& c : cases) {
    const Completion got = tab(c.typed);
    EXPECT_EQ(got.erase, 0u) << "typed " << c.typed;
    EXPECT_EQ(got.insert, "") << "typed " << c.typed;
    EXPECT_EQ(got.choices, c.choices) << "typed " << c.typed;
  }
}

TEST_F(CompleteName, NothingToDo) {
  for (const char* typed : {"zz", "'data/beds.txt'", "dip.txt", "nowhere/x"}) {
    const Completion c = tab(typed);
    EXPECT_EQ(c.erase, 0u) << typed;
    EXPECT_EQ(c.insert, "") << typed;
    EXPECT_TRUE(c.choices.empty()) << typed;
  }
}

}  // namespace
}  // namespace textio
