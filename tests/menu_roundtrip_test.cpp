// Every menu value reads back: starting from each fixture's complete file,
// every choice and yes/no question it reaches is given each value it
// allows in turn (one that takes any integer: 0, 1, 2 and one outside
// what it offers), the questions after it answered by the answer
// generator; the file the wizard writes for that is read back, and the
// answers read, piped into the wizard again, write the same bytes. A branch
// whose records the reading back has no rule for fails here, not in a
// user's hands.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/keyed.h"
#include "common/run.h"
#include "readback/read_back.h"
#include "tests/answer_generator.h"
#include "tests/fixture.h"

namespace fs = std::filesystem;

namespace {

using fixture::slurp;

std::string piped(const std::string& answers, const std::string& file, int& status) {
  fs::remove(file);
  std::string console, diagnostic;
  textio::Dialogue io(answers, answers.size(), textio::Sink{-1, &console});
  status = app::run(io, textio::Sink{-1, &diagnostic});
  return fs::is_regular_file(file) ? slurp(file) : std::string();
}

/// The values tried for a question that allows `allowed`.
std::vector<std::int32_t> values_to_try(const textio::Allowed& allowed) {
  if (allowed.lo > -100 && allowed.hi < 100) {
    std::vector<std::int32_t> v;
    for (std::int32_t x = allowed.lo; x <= allowed.hi; ++x) v.push_back(x);
    return v;
  }
  return {0, 1, 2, 7};
}

class EveryMenuValue : public testing::TestWithParam<std::string> {};

TEST_P(EveryMenuValue, ReadsBackAndWritesTheSameBytes) {
  const fs::path dir = fs::path(DIALOGUE_DIR) / GetParam();
  const auto expect = fixture::read_expect(dir / "expect");
  const std::string file = expect.count("file") ? expect.at("file") : "options.txt";
  const fixture::Workdir work("menu-values", dir, expect);
  for (const std::string& f : fixture::generated_files())
    if (!fs::exists(f)) fixture::spit(f, "data\n");
  int status = 0;
  const std::string original = piped(slurp(dir / "answers"), file, status);
  ASSERT_EQ(status, 0);
  std::string canonical;
  ASSERT_EQ(app::answers_of(original, file, canonical).outcome, app::Reading::Outcome::complete);
  const std::vector<app::KeyedAnswer> answers = app::label_answers(canonical);

  std::uint32_t seed = 1;
  for (std::size_t k = 0; k < answers.size(); ++k) {
    const textio::Question& q = *answers[k].question;
    if (q.kind != textio::Kind::choice && q.kind != textio::Kind::yes_no) continue;
    std::vector<std::string> prefix;
    for (std::size_t i = 0; i < k; ++i) prefix.push_back(answers[i].text);
    for (const std::int32_t v : values_to_try(q.allowed)) {
      std::vector<std::string> with = prefix;
      with.push_back(std::to_string(v));
      /// A few seeds: the answers made up after it may be refused (a
      /// spline with too few knots), which ends that walk.
      std::string stream;
      for (int tries = 0; tries < 8 && stream.empty(); ++tries)
        stream = fixture::generated_stream(seed++, with);
      if (stream.empty()) continue;  // refused whatever follows (a test of earlier answers)
      const std::string what = GetParam() + ": " + answers[k].key + "=" + std::to_string(v);
      const std::string made = piped(stream, file, status);
      ASSERT_EQ(status, 0) << what << "\n" << stream;
      std::string again;
      const app::Reading r = app::answers_of(made, file, again);
      ASSERT_EQ(r.outcome, app::Reading::Outcome::complete)
          << what << ": line " << r.invalid.line << ": " << r.invalid.message << "\n"
          << stream;
      EXPECT_EQ(piped(again, file, status), made) << what << "\nanswers read back:\n" << again;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EveryMenuValue,
                         testing::ValuesIn(fixture::complete_runs(DIALOGUE_DIR)),
                         [](const auto& p) { return fixture::test_name(p.param); });

}  // namespace
