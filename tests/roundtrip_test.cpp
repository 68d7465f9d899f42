// Writing and reading back agree, as a property over every dialogue fixture:
// the answers that the explainer gives for the options file a run left,
// piped into the wizard in a folder with the same files, write that file
// again byte for byte.
//
// WholeRun does this for the fixture's own run, through the explainer's
// --answers output (each line labelled with its question, which the reader
// skips), where the run leaves an options file of its own.
// EveryStopPoint, where the run opens its options file, cuts the fixture's
// answers after each line, so the wizard stops (end of input) wherever a
// person could have stopped it, and asks for each file so made: the
// explainer reads it as a file that ends early or is complete, never as a
// faulty one; its answers write it again, bare and labelled; and they stop right after the
// last answer that wrote a record (without the last one the file comes out
// shorter), so that a run fed them waits at the question where the records
// end. Runs that stop at the file's name have no file to read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/run.h"
#include "explainer/explain.h"
#include "tests/fixture.h"
#include "wizard/continue_file.h"

namespace fs = std::filesystem;

namespace {

using fixture::read_expect;
using fixture::slurp;

struct Made {
  int status = -1;
  bool has_file = false;
  std::string file;
  std::string console;
  /// Where in console each question's first line starts.
  std::vector<std::size_t> question_starts;
};

/// The console's answers, each place in the console where a question
/// starts noted.
class NoteStarts final : public textio::AnswerSource {
 public:
  NoteStarts(textio::Dialogue& io, const std::string& console, std::vector<std::size_t>& starts)
      : io_(io), console_(console), starts_(starts) {}
  void asking(const textio::Question& q, std::int32_t index) override {
    io_.console_answers.asking(q, index);
  }
  void answer(std::span<const textio::Target> targets, const textio::Allowed* allowed,
              std::string_view count_of) override {
    io_.console_answers.answer(targets, allowed, count_of);
  }
  void refused(std::string_view error, std::string_view expectation) override {
    io_.console_answers.refused(error, expectation);
  }
  void shown(const std::string& line, bool starts_question) override {
    /// The line goes after what the console holds.
    if (starts_question) starts_.push_back(console_.size() + io_.out.pending.size());
    io_.console_answers.shown(line, starts_question);
  }
  void count_wanted(std::int64_t want) override { io_.console_answers.count_wanted(want); }
  bool answer_list(textio::Array<double>& list, std::string_view count_of) override {
    return io_.console_answers.answer_list(list, count_of);
  }

 private:
  textio::Dialogue& io_;
  const std::string& console_;
  std::vector<std::size_t>& starts_;
};

/// The wizard on answers in the current folder, the options file made afresh.
Made wizard(std::string_view answers, const std::string& file) {
  fs::remove(file);
  Made m;
  std::string console, diagnostic;
  {
    textio::Dialogue io(answers, answers.size(), textio::Sink{-1, &console});
    NoteStarts noted(io, console, m.question_starts);
    io.source = &noted;
    m.status = app::run(io, textio::Sink{-1, &diagnostic});
  }
  m.has_file = fs::is_regular_file(file);
  if (m.has_file) m.file = slurp(file);
  m.console = std::move(console);
  return m;
}

/// What the explainer's reading gives: the outcome and the answer text.
struct Read {
  app::Reading reading;
  std::string answers;
};

Read read_back(const std::string& bytes, const std::string& name) {
  Read r;
  r.reading = app::answers_of(bytes, name, r.answers);
  return r;
}

std::string file_of(const std::map<std::string, std::string>& expect) {
  return expect.count("file") ? expect.at("file") : "options.txt";
}

/// Fixtures whose run opens its options file (it has an expected one).
/// The others stop at the file's name: there is no file to read back, and
/// the dialogue tests cover them.
std::vector<std::string> runs_opening_their_file() {
  std::vector<std::string> names;
  for (const std::string& name : fixture::case_names(DIALOGUE_DIR))
    if (fs::exists(fs::path(DIALOGUE_DIR) / name / "options")) names.push_back(name);
  return names;
}

/// ... and of those, the ones that write a record to it: a run that stops
/// before its first record leaves the old file it found, not its own.
std::vector<std::string> runs_leaving_their_own_file() {
  std::vector<std::string> names;
  for (const std::string& name : runs_opening_their_file()) {
    const fs::path dir = fs::path(DIALOGUE_DIR) / name;
    if (!fs::exists(dir / "options.before") ||
        slurp(dir / "options") != slurp(dir / "options.before"))
      names.push_back(name);
  }
  return names;
}

class WholeRun : public testing::TestWithParam<std::string> {};

TEST_P(WholeRun, AnswersWriteTheFileAgain) {
  const fs::path dir = fs::path(DIALOGUE_DIR) / GetParam();
  const auto expect = read_expect(dir / "expect");
  const std::string file = file_of(expect);
  const fixture::Workdir work("roundtrip", dir, expect);
  const std::string answers = slurp(dir / "answers");
  {
    // The run as the fixture has it, old options file and all.
    std::string console, diagnostic;
    textio::Dialogue io(answers, answers.size(), textio::Sink{-1, &console});
    app::run(io, textio::Sink{-1, &diagnostic});
  }
  ASSERT_TRUE(work.has_options());
  const std::string made = work.options();
  if (fs::exists(dir / "options.before")) {
    ASSERT_NE(made, slurp(dir / "options.before"));
  }

  std::string out, err;
  textio::LineReader lines(made);
  const int status =
      app::explain(lines, file, app::Mode::answers, textio::Sink{-1, &out}, textio::Sink{-1, &err});
  ASSERT_NE(out, "") << err;
  EXPECT_EQ(status, expect.count("status") ? 1 : 0) << err;
  // Every answer line carries its question, which the reader skips.
  for (std::size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) {
    const std::string line = out.substr(at, out.find('\n', at) - at);
    EXPECT_NE(line.find(" ! "), std::string::npos) << "a line without its label: " << line;
  }
  const Made again = wizard(out, file);
  ASSERT_TRUE(again.has_file);
  EXPECT_EQ(again.file, made) << "answers:\n" << out;
}

class EveryStopPoint : public testing::TestWithParam<std::string> {};

TEST_P(EveryStopPoint, AnswersWriteEachStoppedFileAgain) {
  const fs::path dir = fs::path(DIALOGUE_DIR) / GetParam();
  auto expect = read_expect(dir / "expect");
  const std::string file = file_of(expect);
  const fixture::Workdir work("roundtrip", dir, expect);
  const std::string answers = slurp(dir / "answers");

  std::vector<std::size_t> cuts;
  for (std::size_t i = 0; i < answers.size(); ++i)
    if (answers[i] == '\n') cuts.push_back(i + 1);
  if (cuts.empty() || cuts.back() != answers.size()) cuts.push_back(answers.size());

  int checked = 0;
  for (const std::size_t cut : cuts) {
    SCOPED_TRACE("answers cut after byte " + std::to_string(cut));
    const Made stopped = wizard(std::string_view(answers).substr(0, cut), file);
    if (!stopped.has_file) continue;
    const Read r = read_back(stopped.file, file);
    ASSERT_NE(r.reading.outcome, app::Reading::Outcome::invalid)
        << "line " << r.reading.invalid.line << ": " << r.reading.invalid.message;
    const Made again = wizard(r.answers, file);
    ASSERT_EQ(again.file, stopped.file) << "answers:\n" << r.answers;
    ++checked;
    // The same answers labelled with their questions write the same file.
    std::string labelled, err;
    textio::LineReader lines(stopped.file);
    app::explain(lines, file, app::Mode::answers, textio::Sink{-1, &labelled},
                 textio::Sink{-1, &err});
    const Made labelled_again = wizard(labelled, file);
    ASSERT_EQ(labelled_again.file, stopped.file) << "labelled answers:\n" << labelled;

    // Without its last answer the stream writes less.
    std::string shorter = r.answers;
    shorter.pop_back();
    shorter.erase(shorter.rfind('\n') + 1);
    if (shorter.empty()) continue;
    const Made less = wizard(shorter, file);
    EXPECT_LT(less.file.size(), stopped.file.size()) << "answers:\n" << r.answers;
  }
  EXPECT_GT(checked, 0) << "no cut of the answers makes an options file";
}

// Continuing a stopped file in-process equals piping its answers and then
// the rest of the input into the wizard: the same options file, the same
// exit status, whatever the rest holds (here: the fixture's answers after
// the cut, so values left unchanged by a slash or an empty value depend on
// the run state the replay rebuilt).
class ContinueAtEveryStopPoint : public testing::TestWithParam<std::string> {};

TEST_P(ContinueAtEveryStopPoint, EqualsTheAnswersPipedFirst) {
  const fs::path dir = fs::path(DIALOGUE_DIR) / GetParam();
  auto expect = read_expect(dir / "expect");
  const std::string file = file_of(expect);
  if (file.size() > textio::kNameLength) GTEST_SKIP() << "a name the answers cut";
  const fixture::Workdir work("continue", dir, expect);
  const std::string answers = slurp(dir / "answers");

  int checked = 0;
  for (std::size_t cut = 0; cut < answers.size(); ++cut) {
    if (answers[cut] != '\n') continue;
    SCOPED_TRACE("answers cut after byte " + std::to_string(cut + 1));
    const Made stopped = wizard(std::string_view(answers).substr(0, cut + 1), file);
    if (!stopped.has_file) continue;
    const Read r = read_back(stopped.file, file);
    if (r.reading.outcome != app::Reading::Outcome::ended) continue;
    const std::string rest = answers.substr(cut + 1);

    const Made piped = wizard(r.answers + rest, file);

    fixture::spit(file, stopped.file);
    std::string console, out, diagnostic;
    int status = -1;
    {
      textio::Dialogue io(rest, rest.size() + 1, textio::Sink{-1, &console});
      status = app::continue_file(file, io, textio::Sink{-1, &out}, textio::Sink{-1, &diagnostic},
                                  nullptr);
    }
    EXPECT_EQ(status, piped.status) << diagnostic;
    EXPECT_EQ(slurp(file), piped.file);
    // Nothing of the replayed questions is shown: the line that says what
    // was replayed, then what the piped run shows from the question the
    // input goes on with to its end.
    ASSERT_TRUE(console.starts_with(" Continuing ")) << console;
    const std::string live = console.substr(console.find("\r\n") + 2);
    EXPECT_FALSE(live.empty());
    EXPECT_TRUE(piped.console.ends_with(live)) << "continued:\n" << live;
    // ... that is, from where a question starts there: the lines said of
    // the answers replayed are not shown.
    const std::size_t from = piped.console.size() - live.size();
    EXPECT_NE(std::find(piped.question_starts.begin(), piped.question_starts.end(), from),
              piped.question_starts.end())
        << "continued:\n" << live;
    ++checked;

    // With nothing more to read, the run waits at the question the
    // explainer says the wizard asks next, in the same section.
    fixture::spit(file, stopped.file);
    console.clear();
    out.clear();
    diagnostic.clear();
    {
      textio::Dialogue io(std::string_view{}, 1, textio::Sink{-1, &console});
      app::continue_file(file, io, textio::Sink{-1, &out}, textio::Sink{-1, &diagnostic}, nullptr);
      EXPECT_EQ(io.section, r.reading.ended.section) << diagnostic;
      ASSERT_NE(io.asking, nullptr);
      if (!r.reading.ended.key.empty()) {
        EXPECT_EQ(io.asking->key, r.reading.ended.key)
            << "explainer: " << r.reading.ended.question << "\nconsole: " << console;
      }
    }
  }
  if (checked == 0) GTEST_SKIP() << "no cut of the answers leaves a file that ends early";
}

// A stopped file whose list holds a number in another form than the
// wizard's (the same value, other digits) is refused as the explainer
// refuses it, and left as it was: continuing checks such fields by writing
// them again, not one by one.
TEST(ContinueFaultyFile, ANumberInAnotherFormIsRefused) {
  const fs::path dir = fs::path(DIALOGUE_DIR) / "full-typical";
  const auto expect = read_expect(dir / "expect");
  const fixture::Workdir work("continue-faulty", dir, expect);
  std::vector<std::string> lines;
  const std::string whole = slurp(dir / "options");
  for (std::size_t at = 0; at < whole.size();) {
    const std::size_t end = whole.find("\r\n", at);
    lines.push_back(whole.substr(at, end - at));
    at = end + 2;
  }
  lines.resize(lines.size() - 2);  // stopped before its last two questions
  std::string& list = lines[18];   // the initial model, 7 values
  ASSERT_EQ(list.size(), 7u * 26u);
  const double v = std::stod(list.substr(27, 25));
  char other[32];
  std::snprintf(other, sizeof other, "%25.17e", v);
  ASSERT_EQ(std::stod(other), v);
  list.replace(27, 25, other);
  std::string stopped;
  for (const std::string& l : lines) stopped += l + "\r\n";

  std::string said, err;
  textio::LineReader reader(stopped);
  EXPECT_EQ(app::explain(reader, "options.txt", app::Mode::check, textio::Sink{-1, &said},
                         textio::Sink{-1, &err}),
            1);
  ASSERT_EQ(err.rfind("options.txt:19: ", 0), 0u) << err;

  fixture::spit("options.txt", stopped);
  const std::string rest = "0\nresults.txt\n";
  std::string console, out, diagnostic;
  textio::Dialogue io(rest, rest.size() + 1, textio::Sink{-1, &console});
  EXPECT_EQ(app::continue_file("options.txt", io, textio::Sink{-1, &out},
                               textio::Sink{-1, &diagnostic}, nullptr),
            2);
  EXPECT_EQ(diagnostic, err);
  EXPECT_EQ(slurp("options.txt"), stopped);
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_NE(e.path().filename().string().front(), '.') << "left beside: " << e.path();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ContinueAtEveryStopPoint,
                         testing::ValuesIn(runs_opening_their_file()),
                         [](const auto& p) { return fixture::test_name(p.param); });
INSTANTIATE_TEST_SUITE_P(Fixtures, WholeRun, testing::ValuesIn(runs_leaving_their_own_file()),
                         [](const auto& p) { return fixture::test_name(p.param); });
INSTANTIATE_TEST_SUITE_P(Fixtures, EveryStopPoint, testing::ValuesIn(runs_opening_their_file()),
                         [](const auto& p) { return fixture::test_name(p.param); });

}  // namespace
