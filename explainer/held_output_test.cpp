#include "explainer/held_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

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

/// A part sent to a descriptor arrives whole and in order after what was
/// written there before, into a file or a pipe (copied by the kernel when
/// it stands in the temporary file), and through put where the bytes are in
/// memory or the descriptor takes no such copy (a closed one: the plain way
/// reports the fault).
TEST_F(HeldOutputTest, SendsAPartToADescriptor) {
  std::string all = "head;";
  for (int i = 0; i < 30000; ++i) all += std::to_string(i) + ",";
  for (const std::size_t limit : {std::size_t{0}, std::size_t{1} << 20}) {
    HeldOutput held(limit, dir_.string());
    held.write(all);
    std::string through_put;
    const auto put = [&through_put](std::string_view s) {
      through_put += s;
      return true;
    };

    const fs::path file = dir_ / "out";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "before:", 7), 7);
    EXPECT_TRUE(held.send(5, all.size(), fd, put));
    ::close(fd);
    std::ifstream in(file, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got + through_put, "before:" + all.substr(5)) << "limit " << limit;
    EXPECT_EQ(through_put.empty(), limit == 0) << "limit " << limit;
    fs::remove(file);

    // A pipe read on another thread, as the output of the wizard's answers
    // usually is.
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    std::string piped;
    std::thread reader([&piped, r = p[0]] {
      char buf[4096];
      for (ssize_t n; (n = ::read(r, buf, sizeof buf)) > 0;) piped.append(buf, static_cast<std::size_t>(n));
    });
    through_put.clear();
    EXPECT_TRUE(held.send(0, all.size(), p[1], put));
    ::close(p[1]);
    reader.join();
    ::close(p[0]);
    EXPECT_EQ(piped + through_put, all) << "limit " << limit;
  }
  HeldOutput held(0, dir_.string());
  held.write(all);
  int p[2];
  ASSERT_EQ(::pipe(p), 0);
  ::close(p[0]);
  ::close(p[1]);
  std::string through_put;
  EXPECT_TRUE(held.send(0, all.size(), p[1], [&through_put](std::string_view s) {
    through_put += s;
    return true;
  }));
  EXPECT_EQ(through_put, all);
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
