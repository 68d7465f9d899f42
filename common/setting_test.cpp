// --set as both programs take it: an answer line by key, refused when it
// cannot be one line or when a key would be answered twice.

#include "common/setting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

TEST(Setting, SplitsAtTheFirstEquals) {
  std::vector<Setting> s;
  EXPECT_EQ(add_setting("save_file='a=b.txt'", s), "");
  EXPECT_EQ(add_setting("nmodels=", s), "");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0], (Setting{"save_file", "'a=b.txt'"}));
  EXPECT_EQ(s[1], (Setting{"nmodels", ""}));
}

/// Each refused argument leaves the settings as they were.
TEST(Setting, Refused) {
  struct Case {
    std::string argument;
    const char* why;
  };
  const Case cases[] = {
      {"nmodels", "--set takes KEY=VALUE, not nmodels"},
      {"=5", "--set takes KEY=VALUE, not =5"},
      {"nmodels=5\n7",
       "--set nmodels=5\\x0a7: a value is one answer line, without a line break or other control "
       "character"},
      {"nmodels=5\r",
       "--set nmodels=5\\x0d: a value is one answer line, without a line break or other control "
       "character"},
      {"save_file='a\tb.txt'",
       "--set save_file='a\\x09b.txt': a value is one answer line, without a line break or other "
       "control character"},
      {"nmodels=5\x7f",
       "--set nmodels=5\\x7f: a value is one answer line, without a line break or other control "
       "character"},
      {std::string("nmo\x1b" "dels=5"), "--set nmo\\x1bdels=5: a key holds no control character"},
      {"method=4", "--set method=3 and --set method=4 both answer method; give one"},
      {"method=3", "--set method=3 and --set method=3 both answer method; give one"},
  };
  for (const Case& c : cases) {
    std::vector<Setting> s{{"method", "3"}};
    EXPECT_EQ(add_setting(c.argument, s), c.why) << c.argument;
    EXPECT_EQ(s.size(), 1u) << c.argument;
  }
}

}  // namespace
}  // namespace app
