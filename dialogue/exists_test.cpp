#include "dialogue/exists.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace textio {
namespace {

namespace fs = std::filesystem;

TEST(Exists, Names) {
  const fs::path dir = fs::temp_directory_path() / ("exists-" + std::to_string(::getpid()));
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "data.txt") << "x";
  fs::permissions(dir / "data.txt", fs::perms::none);  // nothing is opened, so no access is needed
  const std::string d = dir.string();
  EXPECT_TRUE(exists(Name(d + "/data.txt")));
  EXPECT_TRUE(exists(Name(d + "/sub")));
  EXPECT_FALSE(exists(Name(d + "/missing.txt")));
  EXPECT_FALSE(exists(Name("")));
  EXPECT_FALSE(exists(Name("   ")));
  EXPECT_FALSE(exists(Name(std::string(d + "/data.txt") + std::string(1, '\0'))));
  // relative to the current directory; trailing blanks are not part of the name
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  EXPECT_TRUE(exists(Name("data.txt   ")));
  EXPECT_TRUE(exists(Name("sub")));
  EXPECT_FALSE(exists(Name(" data.txt")));
  fs::current_path(old);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace textio
