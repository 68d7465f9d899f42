#include "readback/record_walk.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "dialogue/question_kinds.h"

namespace sections {
namespace {

constexpr std::string_view kLines[] = {"Lost? (0/1)"};
/// A question whose answer writes no record and no keyword shows it: the
/// reading has no rule that places its answer.
constexpr Question kUnplaced{.key = "unplaced", .lines = kLines, .allowed = {0, 1}};

/// The file's text on a descriptor the reader can take.
int file_of(std::string_view text) {
  const int fd = memfd_create("options", 0);
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  lseek(fd, 0, SEEK_SET);
  return fd;
}

TEST(RecordWalk, ARecordNoRulePlacesIsThatLinesFault) {
  const int fd = file_of(" 1\r\n");
  textio::LineReader lines(fd);
  Listener listener;
  RecordSource b(lines, listener, true);
  try {
    read_walk(b, [](textio::Dialogue& io) {
      std::int32_t v = 0;
      textio::ask_choice(io, kUnplaced, v);
    });
    FAIL() << "read without a rule";
  } catch (const Invalid& fault) {
    EXPECT_EQ(fault.line, 1u);
    EXPECT_NE(fault.message.find("question unplaced"), std::string::npos) << fault.message;
  }
  close(fd);
}

}  // namespace
}  // namespace sections
