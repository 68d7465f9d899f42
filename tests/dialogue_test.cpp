// Whole dialogues as data. Each folder under tests/dialogues is one case:
//   answers         the bytes typed on standard input
//   console         the expected standard output
//   options         the expected options file (absent: no file may exist)
//   options.before  contents of the options file before the run (optional)
//   expect          key=value lines:
//                     status=N          exit status (default 0)
//                     stop=TEXT         text the diagnostic must hold
//                     file=NAME         options-file name (default options.txt)
//                     exists=A B dir/   files and folders made before the run
// Every case runs twice: input handed over whole, and three bytes at a time.
// DIALOGUE_UPDATE=1 rewrites console, options and status from the run
// instead of comparing (review the diff before committing it).

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/run.h"
#include "tests/fixture.h"

namespace fs = std::filesystem;

namespace {

using fixture::read_expect;
using fixture::slurp;
using fixture::spit;

struct Outcome {
  int status;
  std::string console;
  std::string diagnostic;
  bool has_options;
  std::string options;
};

Outcome run_case(const fs::path& dir, const std::map<std::string, std::string>& expect,
                 std::size_t chunk) {
  const fixture::Workdir work("dialogue", dir, expect);
  const std::string answers = slurp(dir / "answers");
  Outcome o;
  {
    textio::Dialogue io(answers, chunk, textio::Sink{-1, &o.console});
    o.status = app::run(io, textio::Sink{-1, &o.diagnostic});
  }
  o.has_options = work.has_options();
  if (o.has_options) o.options = work.options();
  return o;
}

class Dialogue : public testing::TestWithParam<std::string> {};

TEST_P(Dialogue, MatchesFixture) {
  const fs::path dir = fs::path(DIALOGUE_DIR) / GetParam();
  auto expect = read_expect(dir / "expect");
  const int status = expect.count("status") ? std::stoi(expect.at("status")) : 0;

  if (const char* u = std::getenv("DIALOGUE_UPDATE"); u != nullptr && std::string(u) == "1") {
    const Outcome o = run_case(dir, expect, 1 << 20);
    spit(dir / "console", o.console);
    if (o.has_options) {
      spit(dir / "options", o.options);
    } else {
      fs::remove(dir / "options");
    }
    std::string e;
    for (const auto& [k, v] : expect)
      if (k != "status") e += k + "=" + v + "\n";
    if (o.status != 0) e += "status=" + std::to_string(o.status) + "\n";
    spit(dir / "expect", e);
    std::cerr << "updated " << GetParam() << " (status " << o.status << ")\n" << o.diagnostic;
    return;
  }

  const bool want_options = fs::exists(dir / "options");
  for (const std::size_t chunk : {std::size_t{1} << 20, std::size_t{3}}) {
    SCOPED_TRACE("input handed over " + std::to_string(chunk) + " bytes at a time");
    const Outcome o = run_case(dir, expect, chunk);
    EXPECT_EQ(o.status, status) << o.diagnostic;
    EXPECT_EQ(o.console, slurp(dir / "console"));
    EXPECT_EQ(o.has_options, want_options);
    if (want_options) {
      EXPECT_EQ(o.options, slurp(dir / "options"));
    }
    if (expect.count("stop")) {
      EXPECT_NE(o.diagnostic.find(expect.at("stop")), std::string::npos) << o.diagnostic;
      EXPECT_NE(o.diagnostic.find("\nError termination. Backtrace:\n"), std::string::npos);
    } else {
      EXPECT_EQ(o.diagnostic, "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Dialogue, testing::ValuesIn(fixture::case_names(DIALOGUE_DIR)),
                         [](const auto& p) { return fixture::test_name(p.param); });

}  // namespace
