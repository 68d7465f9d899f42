// Fuzzes whole dialogues on arbitrary answer streams, in-process.
//
// The first line of the input stands for the options-file name; it is
// replaced by a fixed name, so a run writes no file but options.txt in the
// fuzzer's own scratch folder, where the data files that the dialogue
// fixtures name exist (existing-file questions then accept them). Runs take
// place in that folder, so give -artifact_prefix as an absolute path: a
// crash leaves its input where the current folder is at that moment.
//
// Each input runs twice, handed over whole and in small pieces; both runs
// must agree on the console, the options file, the diagnostic and the exit
// status. A third run gets the input cut at a line end near its middle and
// must have written and shown the beginning of what the whole run did. Every run must end with a
// known status, a normal end with the closing records, and every line written must end in carriage
// return and line feed.
//
// Arrays above 512 MiB cannot be had here (the sanitizer's allocator
// returns null, and the run stops with status 1): the sanitizer marks out
// every block it maps, so a count of 2147483647 would cost gigabytes and
// seconds per input.
//
// Every options file a run leaves, complete or stopped, is read back by the
// explainer, which must take it as the wizard's, and the answers it gives,
// fed to the wizard, must write that file again byte for byte. When the
// first line of the input begins with a byte whose high bit is set, that
// byte and the next pick a pipe or a file and small line-reader sizes, and
// the file is also read back through that descriptor, which must give the
// same answers.
//
// The same answers are also typed, as a person at a terminal types them: a
// line at a time, a slip asked again. That run must never stop on an answer
// it cannot read, and what it writes must read back as the wizard's.
//
// Inputs holding a number above 100000 and up to 2^27, or a repeat count
// above 100000, are skipped: a correct run then fills, or writes a list
// record of, that many elements, which costs time in proportion and would
// only be reported as a slow input. The process tests cover such counts.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "common/run.h"
#include "console/input.h"
#include "dialogue/dialogue.h"
#include "dialogue/question_kinds.h"
#include "fuzz/scratch.h"
#include "readback/read_back.h"
#include "text/name.h"

namespace {

using fuzz::require;
using fuzz::slurp;

constexpr const char* kOptions = "options.txt";

bool lines_end_in_crlf(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) return false;
  return s.empty() || s.back() == '\n';
}

struct Outcome {
  int status = -1;
  std::string console;
  std::string diagnostic;
  bool has_options = false;
  std::string options;
  bool operator==(const Outcome&) const = default;
};

Outcome run(std::string_view answers, std::size_t chunk) {
  ::unlink(kOptions);
  Outcome o;
  {
    textio::Dialogue io(answers, chunk, textio::Sink{-1, &o.console});
    o.status = app::run(io, textio::Sink{-1, &o.diagnostic});
  }
  struct stat st {};
  o.has_options = ::stat(kOptions, &st) == 0;
  if (o.has_options) o.options = slurp(kOptions);
  return o;
}

/// Lines handed out one at a time, as a line editor hands them out.
struct TypedLines : textio::LineSource {
  explicit TypedLines(std::string_view text) : rest(text) {}
  std::string_view next_line() override {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end == std::string_view::npos ? end : end + 1);
    rest.remove_prefix(line.size());
    return line;
  }
  std::string_view rest;
};

Outcome typed_run(std::string_view answers) {
  ::unlink(kOptions);
  Outcome o;
  {
    TypedLines lines(answers);
    textio::Dialogue io(std::string_view{}, 1, textio::Sink{-1, &o.console});
    io.in.read_lines_from(&lines);
    textio::TerminalAnswers terminal(io);
    io.source = &terminal;
    o.status = app::run(io, textio::Sink{-1, &o.diagnostic});
  }
  struct stat st {};
  o.has_options = ::stat(kOptions, &st) == 0;
  if (o.has_options) o.options = slurp(kOptions);
  return o;
}

void check(const Outcome& o) {
  require(o.status == 0 || o.status == 1 || o.status == 2, "an exit status other than 0, 1, 2");
  require((o.status == 0) == o.diagnostic.empty(),
          "a diagnostic without a stop, or a stop without one");
  if (o.status != 0)
    require(o.diagnostic.find("\nError termination. Backtrace:\n") != std::string::npos,
            "a stop without its report");
  if (o.status == 1)
    require(o.diagnostic.find("Allocation would exceed memory limit") != std::string::npos,
            "status 1 without the memory message");
  require(lines_end_in_crlf(o.console), "a console line without its line end");
  require(o.has_options || o.status != 0, "a normal end without an options file");
  require(lines_end_in_crlf(o.options), "a record without its line end");
  if (o.status == 0) {
    // ... a name record of 51 characters, then the empty record.
    const std::string& f = o.options;
    const std::size_t n = 2 + 1 + textio::kNameLength + 4;
    require(f.size() >= n &&
                f.compare(f.size() - n, n,
                          "\r\n " + f.substr(f.size() - 54, textio::kNameLength) + "\r\n\r\n") == 0,
            "a normal end without the closing records");
  }
}

std::size_t round_trips = 0;
std::size_t through_descriptors = 0;

/// The run's options file, read back and written again from its answers.
void round_trip(const Outcome& o, const fuzz::ReadShape& shape) {
  if (!o.has_options) return;
  std::string answers;
  const app::Reading r = app::answers_of(o.options, kOptions, answers);
  if (shape.from_fd) {
    const int fd = fuzz::descriptor_of(o.options, shape.pipe, "explained.txt");
    require(fd >= 0, "cannot make a descriptor to read from");
    std::string again;
    app::Reading from_fd;
    {
      textio::LineReader lines(fd, shape.hold, shape.read);
      from_fd = app::answers_of(lines, kOptions, again);
    }
    ::close(fd);
    ::unlink("explained.txt");
    require(from_fd.outcome == r.outcome && from_fd.lines == r.lines && again == answers,
            "read from a descriptor, the file gives other answers than held in memory");
    ++through_descriptors;
  }
  require(r.outcome != app::Reading::Outcome::invalid,
          "the explainer refuses a file the wizard wrote");
  require((r.outcome == app::Reading::Outcome::complete) == (o.status == 0),
          "the explainer and the run disagree on whether the file is complete");
  const Outcome again = run(answers, answers.size());
  require(again.options == o.options, "the explainer's answers do not write the file again");
  ++round_trips;
}

const fuzz::Scratch* scratch = nullptr;

}  // namespace

extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=512";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::fuzzer_name = "fuzz_dialogue";
  scratch = &fuzz::make_scratch();
  std::atexit([] {
    std::fprintf(stderr,
                 "fuzz_dialogue: %zu options files written again from their answers, %zu read "
                 "back from descriptors\n",
                 round_trips, through_descriptors);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view typed(reinterpret_cast<const char*>(data), size);
  if (fuzz::costly_counts(typed)) return -1;
  const std::size_t first_line = typed.find('\n');
  fuzz::ReadShape shape;
  if (first_line != std::string_view::npos && first_line >= 2 && (data[0] & 0x80) != 0)
    shape = fuzz::read_shape(data[0], data[1]);
  typed.remove_prefix(first_line == std::string_view::npos ? typed.size() : first_line + 1);
  const std::string answers = std::string(kOptions) + "\n" + std::string(typed);

  scratch->enter();
  const Outcome whole = run(answers, answers.size());
  check(whole);
  const Outcome pieces = run(answers, 1 + size % 7);
  require(whole == pieces, "the run depends on how its input arrives");
  round_trip(whole, shape);

  // The same answers cut at a line end: what that run wrote and showed is
  // how the whole run began, and unless the whole run ended before the cut,
  // it stopped at the end of its input.
  const std::size_t cut = answers.rfind('\n', answers.size() / 2 + size % 13);
  if (cut != std::string::npos) {
    const Outcome part = run(std::string_view(answers).substr(0, cut + 1), answers.size());
    require(whole.options.compare(0, part.options.size(), part.options) == 0,
            "a cut run wrote records the whole run did not");
    require(whole.console.compare(0, part.console.size(), part.console) == 0,
            "a cut run showed lines the whole run did not");
    require(part == whole ||
                (part.status == 2 && part.diagnostic.find("End of file") != std::string::npos),
            "a cut run neither ended as the whole run nor at the end of its input");
  }

  const Outcome typed_out = typed_run(answers);
  check(typed_out);
  for (const char* unread : {"Bad integer", "Bad real", "Integer overflow", "Invalid string",
                             "epeat count"})
    require(typed_out.diagnostic.find(unread) == std::string::npos,
            "a typed run stopped on an answer it could not read");
  round_trip(typed_out, fuzz::ReadShape{});
  ::unlink(kOptions);
  scratch->leave();
  return 0;
}
