// A revision that gives an answer the value it already has changes nothing:
// for every answer of a complete options file, `--from F --set KEY=VALUE`
// with F's own VALUE writes F again byte for byte; and another number of
// models writes what the wizard writes for the answers with it. Checked over every
// fixture whose run leaves a complete file and over files made from
// generated answer streams (tests/answer_generator.h), which reach branches
// and answers no fixture was written for.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/keyed.h"
#include "common/revise.h"
#include "common/run.h"
#include "readback/read_back.h"
#include "tests/answer_generator.h"
#include "tests/fixture.h"

namespace fs = std::filesystem;

namespace {

using fixture::slurp;

/// The wizard on answers in the current folder: the options file it writes,
/// or "" when it stopped.
std::string piped(const std::string& answers, const std::string& file) {
  fs::remove(file);
  std::string console, diagnostic;
  textio::Dialogue io(answers, answers.size(), textio::Sink{-1, &console});
  if (app::run(io, textio::Sink{-1, &diagnostic}) != 0) return {};
  return fs::is_regular_file(file) ? slurp(file) : std::string();
}

/// The likely slips a reading of file finds, as --check words them.
std::string warnings_read(const std::string& file) {
  struct Warnings : sections::Listener {
    std::string name, lines;
    void record(const sections::Entry& e) override {
      for (const std::string& w : e.warnings)
        lines += name + ":" + std::to_string(e.line) + ": warning: " + w + "\n";
    }
  } warnings;
  warnings.name = file;
  const std::string bytes = slurp(file);
  textio::LineReader lines(bytes);
  sections::Answers a;
  app::read_back(a, lines, warnings, false);
  return warnings.lines;
}

/// The "FILE:LINE: warning:" lines of what a revision said.
std::string warning_lines(const std::string& said) {
  std::string w;
  for (std::size_t at = 0; at < said.size();) {
    const std::size_t end = said.find('\n', at);
    const std::string line = said.substr(at, end - at);
    if (line.find(": warning: ") != std::string::npos) w += line + "\n";
    at = end == std::string::npos ? said.size() : end + 1;
  }
  return w;
}

/// Each answer of file set to its own value: the file written again, and
/// the slips the revision tells of it, from the walk that wrote it, are
/// those a reading of it finds. Returns
/// the answers tried, for a message when there were none.
std::size_t expect_each_own_value_rewrites(const std::string& file, const std::string& what) {
  const std::string bytes = slurp(file);
  std::string answers;
  const app::Reading r = app::answers_of(bytes, file, answers);
  EXPECT_EQ(r.outcome, app::Reading::Outcome::complete) << what;
  std::size_t tried = 0;
  const std::vector<app::KeyedAnswer> keyed = app::label_answers(answers);
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    const app::KeyedAnswer& a = keyed[i];
    if (a.key == "nmodels") {
      /// Another number of models: the file the wizard writes for the
      /// answers with that one changed.
      std::string changed;
      for (std::size_t j = 0; j < keyed.size(); ++j)
        changed += (j == i ? std::string("9") : keyed[j].text) + "\n";
      changed.replace(0, changed.find('\n'), "'new.txt'");
      fs::remove("new.txt");
      std::string out, err;
      EXPECT_EQ(app::revise_file(file, {{"nmodels", "9"}, {"save_file", "new.txt"}},
                                 textio::Sink{-1, &out}, textio::Sink{-1, &err}),
                0)
          << what << ": --set nmodels=9\n"
          << err;
      const std::string revised = slurp("new.txt");
      EXPECT_EQ(revised, piped(changed, "new.txt")) << what << ": --set nmodels=9";
    }
    if (a.key == "save_file") continue;
    ++tried;
    fs::remove("new.txt");
    std::string out, err;
    const int status = app::revise_file(file, {{a.key, a.text}, {"save_file", "new.txt"}},
                                        textio::Sink{-1, &out}, textio::Sink{-1, &err});
    EXPECT_EQ(status, 0) << what << ": --set " << a.key << "=" << a.text << "\n" << err;
    if (status == 0) {
      EXPECT_EQ(slurp("new.txt"), bytes) << what << ": --set " << a.key << "=" << a.text;
      EXPECT_EQ(warning_lines(err), warnings_read("new.txt")) << what << ": --set " << a.key;
    }
  }
  return tried;
}

class OwnValue : public testing::TestWithParam<std::string> {};

TEST_P(OwnValue, RewritesTheFixturesFile) {
  const fs::path dir = fs::path(DIALOGUE_DIR) / GetParam();
  const auto expect = fixture::read_expect(dir / "expect");
  const std::string file = expect.count("file") ? expect.at("file") : "options.txt";
  const fixture::Workdir work("own-value", dir, expect);
  ASSERT_NE(piped(slurp(dir / "answers"), file), "");
  expect_each_own_value_rewrites(file, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OwnValue,
                         testing::ValuesIn(fixture::complete_runs(DIALOGUE_DIR)),
                         [](const auto& p) { return fixture::test_name(p.param); });

/// A folder of its own holding the files generated streams name.
class GeneratedFolder {
 public:
  GeneratedFolder()
      : root_(fs::temp_directory_path() / ("generated-" + std::to_string(::getpid()))),
        old_(fs::current_path()) {
    fs::remove_all(root_);
    fs::create_directories(root_);
    fs::current_path(root_);
    for (const std::string& f : fixture::generated_files()) fixture::spit(f, "data\n");
  }
  ~GeneratedFolder() {
    fs::current_path(old_);
    fs::remove_all(root_);
  }

 private:
  fs::path root_, old_;
};

TEST(OwnValue, RewritesGeneratedFiles) {
  const GeneratedFolder folder;
  int files = 0;
  for (std::uint32_t seed = 1; seed <= 200 && files < 40; ++seed) {
    const std::string stream = fixture::generated_stream(seed);
    if (stream.empty()) continue;
    ASSERT_NE(piped(stream, "opts.txt"), "") << "seed " << seed << ":\n" << stream;
    ++files;
    expect_each_own_value_rewrites("opts.txt", "seed " + std::to_string(seed));
  }
  EXPECT_GE(files, 20) << "the generator should reach the end of most walks";
}

}  // namespace
