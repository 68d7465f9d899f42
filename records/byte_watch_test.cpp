// What a mode learns by watching the bytes a walk writes: whether they are a
// file's very bytes, and whether long lists came out in the digits they had.

#include "records/byte_watch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "records/options_file.h"
#include "records/records.h"
#include "text/line.h"

namespace textio {
namespace {

/// Keeps every byte it sees.
class Kept : public ByteWatch {
 public:
  void bytes(std::string_view b) override { text.append(b); }
  std::string text;
};

using Writes = std::function<void(OptionsFile&)>;

/// Runs writes through a file that keeps nothing, watched by w (and by a
/// keeper, whose bytes it returns). Lists go out in small pieces, so the
/// watchers see records split at every place.
std::string watched(const Writes& writes, ByteWatch* w = nullptr) {
  OptionsFile f;
  f.open_discarding("watched.txt");
  Kept kept;
  f.watch(kept);
  if (w != nullptr) f.watch(*w);
  writes(f);
  return kept.text;
}

LineReader::Place in_memory(const std::string& bytes, std::size_t from = 0,
                            std::size_t length = std::string::npos) {
  return LineReader::Place{-1, bytes.data() + from, 0,
                           length == std::string::npos ? bytes.size() - from : length};
}

const std::vector<double> kList = {0.1, -2.5, 1e20, 3.0};

void original(OptionsFile& f) {
  key_record(f, "DIPS");
  int_record(f, 4);
  real_list_record(f, kList, 40);
  name_record(f, Name("out.txt"));
}

TEST(ByteWatch, SameAsPlaceOnlyForExactlyTheFilesBytes) {
  const std::string file = watched(original);
  ASSERT_FALSE(file.empty());
  struct Case {
    const char* name;
    Writes writes;
    bool same;
  };
  const std::vector<double> other = {0.1, -2.5, 1e20, 3.5};
  const Case cases[] = {
      {"the same records", original, true},
      {"one value other", [&](OptionsFile& f) {
         key_record(f, "DIPS");
         int_record(f, 4);
         real_list_record(f, other, 40);
         name_record(f, Name("out.txt"));
       }, false},
      {"a record fewer", [](OptionsFile& f) {
         key_record(f, "DIPS");
         int_record(f, 4);
         real_list_record(f, kList, 40);
       }, false},
      {"a record more", [](OptionsFile& f) {
         original(f);
         empty_record(f);
       }, false},
      {"nothing", [](OptionsFile&) {}, false},
  };
  for (const Case& c : cases) {
    SameAsPlace same(in_memory(file));
    watched(c.writes, &same);
    EXPECT_EQ(same.same(), c.same) << c.name;
  }
}

TEST(ByteWatch, ListsWrittenAgainFindsEachListInItsOwnDigits) {
  const std::vector<double> second = {7.0, 8.0, 9.0, 10.0};
  const std::string file = watched([&](OptionsFile& f) {
    real_list_record(f, kList, 40);
    real_list_record(f, second, 40);
  });
  // The two list lines, without their line ends.
  const std::size_t line = 4 * (1 + kRealWidth);
  const std::size_t next = line + kLineEnd.size();
  const std::vector<LineReader::Place> lists = {in_memory(file, 0, line),
                                                in_memory(file, next, line)};
  struct Case {
    const char* name;
    Writes writes;
    bool found;
  };
  const std::vector<double> changed = {7.0, 8.0, 9.0, 10.5};
  const std::vector<double> longer = {7.0, 8.0, 9.0, 10.0, 11.0};
  const Case cases[] = {
      {"both, in their order", [&](OptionsFile& f) {
         real_list_record(f, kList, 40);
         real_list_record(f, second, 40);
       }, true},
      {"both, records between", [&](OptionsFile& f) {
         int_record(f, 2);
         real_list_record(f, kList, 40);
         key_record(f, "DIPS");
         real_list_record(f, second, 40);
       }, true},
      // A list is compared with the first line of its length not yet found:
      // a walk writes its lists in the order it read them.
      {"both, the other way round", [&](OptionsFile& f) {
         real_list_record(f, second, 40);
         real_list_record(f, kList, 40);
       }, false},
      {"one of them changed", [&](OptionsFile& f) {
         real_list_record(f, kList, 40);
         real_list_record(f, changed, 40);
       }, false},
      {"one of them longer", [&](OptionsFile& f) {
         real_list_record(f, kList, 40);
         real_list_record(f, longer, 40);
       }, false},
      {"one of them twice", [&](OptionsFile& f) {
         real_list_record(f, kList, 40);
         real_list_record(f, kList, 40);
       }, false},
  };
  for (const Case& c : cases) {
    ListsWrittenAgain found(lists);
    watched(c.writes, &found);
    EXPECT_EQ(found.all_found(), c.found) << c.name;
  }
}

}  // namespace
}  // namespace textio
