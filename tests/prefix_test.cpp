// End of input at every point of every complete run. For each dialogue
// fixture that ends normally (no status, or status 0, in its expect file),
// every prefix of its answers is run: cut after each line, just before each
// line end, and after the first byte of each line.
//
// "Exactly the records accepted before the cut" is measured, not guessed:
// the fixture is first run live, its answers fed line by line through a
// pipe; after each line, once the run waits in read() for more, the options
// file and the console are taken as they are on disk. A run whose input
// ends after that same line must leave just that options file (nothing
// held back, nothing extra) and that console, and stop with "End of file".
// On top of that, every cut leaves whole records that begin the complete
// run's file, the file grows with the cut, a missing line end changes
// nothing, and a cut before the results-file answer leaves the complete
// file without its closing records.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/run.h"
#include "tests/fixture.h"

namespace fs = std::filesystem;

namespace {

using fixture::read_expect;
using fixture::slurp;
using fixture::spit;

/// The fixtures of complete runs, whatever fixtures exist.
std::vector<std::string> complete_runs() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(DIALOGUE_DIR)) {
    if (!e.is_directory() || !fs::exists(e.path() / "answers")) continue;
    const auto expect = read_expect(e.path() / "expect");
    if (expect.count("status") && std::stoi(expect.at("status")) != 0) continue;
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

/// What a run leaves behind.
struct State {
  bool has_options = false;
  std::string options;
  std::string console;
};

/// The options file as a run left it.
State options_now(const fixture::Workdir& w) {
  State s;
  s.has_options = w.has_options();
  if (s.has_options) s.options = w.options();
  return s;
}

struct Fixture {
  fs::path dir;
  std::map<std::string, std::string> expect;
  std::string answers;
  std::vector<std::size_t> line_ends;  ///< offset just past each line's '\n'
};

Fixture load(const std::string& name) {
  Fixture f;
  f.dir = fs::path(DIALOGUE_DIR) / name;
  f.expect = read_expect(f.dir / "expect");
  f.answers = slurp(f.dir / "answers");
  for (std::size_t i = 0; i < f.answers.size(); ++i)
    if (f.answers[i] == '\n') f.line_ends.push_back(i + 1);
  if (f.line_ends.empty() || f.line_ends.back() != f.answers.size())
    f.line_ends.push_back(f.answers.size());  // a last line without its line end
  return f;
}

struct Outcome {
  int status = -1;
  std::string diagnostic;
  State state;
};

/// Runs the fixture on the first `at` bytes of its answers.
Outcome run_prefix(const Fixture& f, std::size_t at) {
  const fixture::Workdir w("prefix", f.dir, f.expect);
  Outcome o;
  {
    textio::Dialogue io(std::string_view(f.answers).substr(0, at), 1 << 20,
                        textio::Sink{-1, &o.state.console});
    o.status = app::run(io, textio::Sink{-1, &o.diagnostic});
  }
  const State files = options_now(w);
  o.state.has_options = files.has_options;
  o.state.options = files.options;
  return o;
}

/// True while the thread tid is blocked in read() on fd with nothing to read.
bool waiting_on(long tid, int fd) {
  int unread = 0;
  if (::ioctl(fd, FIONREAD, &unread) != 0 || unread != 0) return false;
  const std::string task = "/proc/self/task/" + std::to_string(tid);
  std::ifstream sys(task + "/syscall");
  long number = -1;
  std::string first_arg;
  if (sys >> number >> first_arg) {
    std::ostringstream want;
    want << "0x" << std::hex << fd;
    return number == SYS_read && first_arg == want.str();
  }
  // Without the system-call view: where the thread sleeps.
  std::ifstream wchan(task + "/wchan");
  std::string where;
  return (wchan >> where) && (where == "pipe_read" || where == "pipe_wait");
}

/// Whether this system lets waiting_on() see a thread blocked in read():
/// one is made to wait on an empty pipe and looked at for a while.
bool can_tell_waiting() {
  static const bool can = [] {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    std::atomic<long> tid{0};
    std::thread reader([&] {
      tid = ::syscall(SYS_gettid);
      char c;
      while (::read(fds[0], &c, 1) < 0 && errno == EINTR) {
      }
    });
    bool seen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!seen && std::chrono::steady_clock::now() < deadline) {
      seen = tid != 0 && waiting_on(tid, fds[0]);
      if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(fds[1]);
    reader.join();
    ::close(fds[0]);
    return seen;
  }();
  return can;
}

/// The live run: after each line of the answers is fed, the state once the
/// run waits for more (index k: after k lines; index 0: before any input).
/// The last entry is the state after the run ended.
std::vector<State> live_timeline(const Fixture& f, int& final_status) {
  const fixture::Workdir w("prefix", f.dir, f.expect);
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
  const int console_fd = ::open(w.console_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::atomic<long> tid{0};
  std::atomic<bool> done{false};
  std::string diagnostic;
  std::thread runner([&] {
    tid = ::syscall(SYS_gettid);
    textio::Dialogue io(pipe_fds[0], textio::Sink{console_fd, nullptr});
    final_status = app::run(io, textio::Sink{-1, &diagnostic});
    done = true;
  });
  bool input_open = true;
  auto end_input = [&] {
    if (input_open) ::close(pipe_fds[1]);
    input_open = false;
  };
  auto snapshot = [&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done && !(tid != 0 && waiting_on(tid, pipe_fds[0]))) {
      if (std::chrono::steady_clock::now() > deadline) {
        end_input();
        runner.join();
        throw std::runtime_error("the live run never waited for input");
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    State s = options_now(w);
    s.console = slurp(w.console_path());
    return s;
  };
  std::vector<State> states;
  states.push_back(snapshot());
  std::size_t from = 0;
  for (const std::size_t end : f.line_ends) {
    const std::string_view line = std::string_view(f.answers).substr(from, end - from);
    // A run that ended early reads nothing more; the pipe still takes the line.
    if (::write(pipe_fds[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      end_input();
      runner.join();
      throw std::runtime_error("cannot feed the live run");
    }
    from = end;
    if (end == f.answers.size()) end_input();  // the run ends with its input
    states.push_back(snapshot());
  }
  end_input();
  runner.join();
  ::close(pipe_fds[0]);
  ::close(console_fd);
  return states;
}

bool starts_with(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

bool whole_records(const std::string& s) { return s.empty() || s.back() == '\n'; }

std::size_t total_cuts = 0;

class EndOfInput : public testing::TestWithParam<std::string> {};

TEST_P(EndOfInput, KeepsExactlyTheAcceptedRecords) {
  if (!can_tell_waiting())
    GTEST_SKIP() << "this system shows neither /proc/<pid>/task/<tid>/syscall nor wchan, so a "
                    "run waiting for input cannot be told from a busy one";
  const Fixture f = load(GetParam());
  const std::string before = fs::exists(f.dir / "options.before") ? slurp(f.dir / "options.before") : "";
  const bool has_before = fs::exists(f.dir / "options.before");

  int live_status = -1;
  const std::vector<State> live = live_timeline(f, live_status);
  ASSERT_EQ(live_status, 0) << "the live run of a complete fixture did not end normally";
  const Outcome complete = run_prefix(f, f.answers.size());
  ASSERT_EQ(complete.status, 0) << complete.diagnostic;
  const std::string& full = complete.state.options;
  EXPECT_EQ(live.back().options, full);
  EXPECT_EQ(live.back().console, complete.state.console);
  // ... the results-file name record and the empty record
  ASSERT_GE(full.size(), 55u);
  const std::string without_closing = full.substr(0, full.size() - 55);

  // The results-file answer: the last line holding more than blanks.
  std::size_t results_line = f.line_ends.size() - 1;
  auto line_text = [&](std::size_t k) {
    const std::size_t from = k == 0 ? 0 : f.line_ends[k - 1];
    std::string_view t = std::string_view(f.answers).substr(from, f.line_ends[k] - from);
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.remove_suffix(1);
    return t;
  };
  while (results_line > 0 && line_text(results_line).find_first_not_of(" \t") == std::string_view::npos)
    --results_line;

  Outcome previous;
  for (std::size_t k = 0; k < f.line_ends.size(); ++k) {
    const std::size_t cut = k == 0 ? 0 : f.line_ends[k - 1];
    SCOPED_TRACE("input cut after line " + std::to_string(k) + " (byte " + std::to_string(cut) + ")");
    const Outcome o = run_prefix(f, cut);
    ++total_cuts;
    EXPECT_EQ(o.status, 2);
    EXPECT_NE(o.diagnostic.find("End of file"), std::string::npos) << o.diagnostic;
    EXPECT_EQ(o.state.has_options, live[k].has_options);
    EXPECT_EQ(o.state.options, live[k].options) << "not the records on disk while the run waited";
    EXPECT_EQ(o.state.console, live[k].console) << "not the console shown while the run waited";
    EXPECT_TRUE(whole_records(o.state.options));
    const bool untouched = has_before && o.state.options == before;
    if (!untouched) {
      EXPECT_TRUE(starts_with(full, o.state.options)) << "not the start of the complete file";
      if (k > 0 && !(has_before && previous.state.options == before)) {
        EXPECT_TRUE(starts_with(o.state.options, previous.state.options)) << "the file shrank";
      }
    }
    EXPECT_TRUE(starts_with(complete.state.console, o.state.console));
    if (k == results_line) {
      EXPECT_EQ(o.state.options, without_closing);
    }

    // The same line without its line end, and cut after its first byte.
    const std::string_view text = line_text(k);
    const std::size_t line_end = f.line_ends[k];
    if (cut + text.size() < line_end) {
      SCOPED_TRACE("without the line end of line " + std::to_string(k + 1));
      const Outcome bare = run_prefix(f, cut + text.size());
      const Outcome after = k + 1 < f.line_ends.size() ? run_prefix(f, line_end) : complete;
      ++total_cuts;
      EXPECT_EQ(bare.status, after.status) << bare.diagnostic;
      EXPECT_EQ(bare.state.options, after.state.options);
      EXPECT_EQ(bare.state.console, after.state.console);
    }
    if (text.size() >= 2) {
      SCOPED_TRACE("after the first byte of line " + std::to_string(k + 1));
      const Outcome inside = run_prefix(f, cut + 1);
      ++total_cuts;
      // A shortened answer may be another accepted value; only the last
      // answer can end the run normally.
      if (k >= results_line) {
        EXPECT_TRUE(inside.status == 0 || inside.status == 2) << inside.diagnostic;
      } else {
        EXPECT_EQ(inside.status, 2) << inside.diagnostic;
      }
      EXPECT_TRUE(whole_records(inside.state.options));
      if (!untouched) {
        EXPECT_TRUE(starts_with(inside.state.options, o.state.options));
      }
      EXPECT_TRUE(starts_with(inside.state.console, o.state.console));
    }
    previous = o;
  }
}

INSTANTIATE_TEST_SUITE_P(CompleteRuns, EndOfInput, testing::ValuesIn(complete_runs()),
                         [](const auto& p) { return fixture::test_name(p.param); });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EndOfInput);

class CutCount : public testing::Environment {
 public:
  void SetUp() override { std::signal(SIGPIPE, SIG_IGN); }
  void TearDown() override { std::cout << "prefixes checked: " << total_cuts << "\n"; }
};
const auto* const cut_count = testing::AddGlobalTestEnvironment(new CutCount);

}  // namespace
