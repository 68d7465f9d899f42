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

constexpr std::string_view kCountLines[] = {"Count?"};
constexpr Question kCount{.key = "count", .lines = kCountLines, .record = textio::Record::int32};
constexpr std::string_view kNameLines[] = {"Name?"};
constexpr Question kNamed{.key = "named",
                          .kind = textio::Kind::name,
                          .lines = kNameLines,
                          .record = textio::Record::name};

/// Each record the walk writes is checked against the one its answer was
/// read from: a walk that writes another value (a rule that reads the
/// wrong record) is that record's line's fault.
TEST(RecordWalk, ARecordWrittenOtherThanReadIsItsLinesFault) {
  const int fd = file_of("           7\r\n a.txt" + std::string(45, ' ') + "\r\n");
  const struct {
    const char* name;
    std::int32_t add;     ///< added to the count before it is written
    const char* written;  ///< the name written
    std::size_t line;     ///< the faulty line, 0 for none
  } cases[] = {{"as read", 0, "a.txt", 0},
               {"another count", 1, "a.txt", 1},
               {"another name", 0, "b.txt", 2}};
  for (const auto& c : cases) {
    lseek(fd, 0, SEEK_SET);
    textio::LineReader lines(fd);
    Listener listener;
    RecordSource b(lines, listener, true);
    try {
      read_walk(b, [&](textio::Dialogue& io) {
        std::int32_t v = 0;
        textio::ask_values(io, kCount, v);
        io.records->int32(v + c.add);
        textio::Name n;
        textio::ask_name(io, kNamed, n);
        io.records->name(textio::Name(c.written));
      });
      EXPECT_EQ(c.line, 0u) << c.name;
    } catch (const Invalid& fault) {
      EXPECT_EQ(fault.line, c.line) << c.name << ": " << fault.message;
      EXPECT_NE(fault.message.find("not the record its answer was read from"), std::string::npos)
          << fault.message;
    }
  }
  close(fd);
}

}  // namespace
}  // namespace sections
