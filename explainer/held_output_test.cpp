#include "explainer/held_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace app {
namespace {

namespace fs = std::filesystem;

/// A fresh folder for the temporary file, removed after.
class HeldOutputTest : public testing::Test {
 protected:
  void SetUp() override { fs::create_directories(dir_); }
  void TearDown() override { fs::remove_all(dir_); }
  const fs::path dir_ = fs::temp_directory_path() / ("held-" + std::to_string(::getpid()));
};

/// Beyond the limit everything goes to the temporary file, what was held in
/// memory first; it all comes out in order, and the file leaves no name.
TEST_F(HeldOutputTest, SendsEverythingInOrderAcrossTheLimit) {
  for (const std::size_t limit : {std::size_t{0}, std::size_t{10}, std::size_t{1000}}) {
    HeldOutput held(limit, dir_.string());
    std::string all;
    for (int i = 0; i < 300; ++i) {
      const std::string piece = std::to_string(i) + (i % 7 == 0 ? std::string(100, 'x') : "") + "\n";
      held.write(piece);
      all += piece;
    }
    std::string out;
    EXPECT_TRUE(held.send(textio::Sink{-1, &out}));
    EXPECT_EQ(out, all) << "limit " << limit;
    EXPECT_TRUE(fs::is_empty(dir_));
  }
  HeldOutput held(4, dir_.string());
  held.write("0123456789");
  EXPECT_FALSE(held.send(textio::Sink{-1, nullptr}));  // a sink that takes nothing
}

/// A part read back between writes is the bytes written there, whether it
/// lies in memory or in the file, longer than one read or empty; the writes
/// after it still follow in order.
TEST_F(HeldOutputTest, SendsAPartBetweenWrites) {
  for (const std::size_t limit : {std::size_t{0}, std::size_t{50}, std::size_t{1} << 20}) {
    HeldOutput held(limit, dir_.string());
    std::string all;
    const auto write = [&](const std::string& s) {
      held.write(s);
      all += s;
    };
    const auto part = [&held](std::size_t from, std::size_t to) {
      std::string got;
      EXPECT_TRUE(held.send(from, to, [&got](std::string_view s) {
        got += s;
        return true;
      }));
      return got;
    };
    write("header;");
    for (int i = 0; i < 20000; ++i) write(std::to_string(i) + ",");
    EXPECT_EQ(held.size(), all.size());
    EXPECT_EQ(part(7, all.size()), all.substr(7)) << "limit " << limit;  // beyond 64 KiB
    write("tail");
    EXPECT_EQ(part(3, 12), all.substr(3, 9)) << "limit " << limit;
    EXPECT_EQ(part(5, 5), "");
    std::string out;
    EXPECT_TRUE(held.send(textio::Sink{-1, &out}));
    EXPECT_EQ(out, all) << "limit " << limit;
  }
}

/// No temporary file can be made: said at once, with the folder and why,
/// and only once the output passes the limit.
TEST_F(HeldOutputTest, NoTemporaryFileIsAnError) {
  const std::string missing = (dir_ / "missing").string();
  HeldOutput held(8, missing);
  held.write("12345678");
  std::string out;
  EXPECT_TRUE(held.send(textio::Sink{-1, &out}));
  EXPECT_EQ(out, "12345678");
  try {
    held.write("9");
    FAIL() << "no error beyond the limit";
  } catch (const HoldFailed& f) {
    EXPECT_EQ(f.message, "cannot make a temporary file in " + missing + ": No such file or directory");
  }
}

TEST(HeldOutput, TemporaryFolderFollowsTmpdir) {
  const char* was = std::getenv("TMPDIR");
  const std::optional<std::string> saved = was ? std::optional<std::string>(was) : std::nullopt;
  ::setenv("TMPDIR", "/somewhere/else", 1);
  EXPECT_EQ(temporary_folder(), "/somewhere/else");
  ::setenv("TMPDIR", "", 1);
  EXPECT_EQ(temporary_folder(), "/tmp");
  ::unsetenv("TMPDIR");
  EXPECT_EQ(temporary_folder(), "/tmp");
  if (saved) ::setenv("TMPDIR", saved->c_str(), 1);
}

}  // namespace
}  // namespace app
