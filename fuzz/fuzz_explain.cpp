// Fuzzes the explainer on arbitrary bytes taken as an options file, in every
// mode, in-process.
//
// Every mode must end with the same status (0 or 1: the name is fine and
// the bytes are in memory), report only line numbers inside the file, and
// the JSON document must parse. A file the explainer takes as one the
// wizard wrote (complete, or ending where a run stops) must be written again
// byte for byte by the wizard fed its --answers output: the check accepts
// nothing the wizard cannot write. That replay runs in a scratch folder
// where the data files of the dialogue fixtures exist; a file naming others
// is not replayed.
//
// An input whose first byte has its high bit set (no options file begins
// so) is read from a descriptor as well: that byte and the next pick a pipe
// or a file and the line reader's sizes (small: lines read in pieces, line
// ends split across reads), the rest is the file. Every mode must then say
// exactly what it says of the same bytes held in memory.
//
// A file that reads back is also revised by key (--from with --set), one
// setting picked by the bytes: the revision ends well and its file reads
// back complete, or it writes nothing at all; the file revised from stays
// as it was either way.
//
// Arrays above 512 MiB cannot be had here, as in fuzz_dialogue.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <functional>
#include <system_error>
#include <vector>

#include "common/revise.h"
#include "common/run.h"
#include "dialogue/dialogue.h"
#include "explainer/explain.h"
#include "fuzz/scratch.h"

namespace {

using fuzz::require;
using fuzz::slurp;

constexpr const char* kOptions = "options.txt";
std::size_t replays = 0;
std::size_t revisions = 0;

/// Keys a setting may name: some asked in most runs, some in few, one in
/// none.
constexpr const char* kKeys[] = {"nmodels",     "faulttype",  "method",      "init_model",
                                 "bed_data_file", "fittype",  "resulttype",  "sigma_nbeds",
                                 "ndatatypes",  "datalist",   "sigma_bed_group_start.2", "bogus"};
/// Values: good ones, refused ones, unreadable ones, lists.
constexpr const char* kValues[] = {"1",  "2",         "7",       "0",      "-3",   "abc", "1 2 3",
                                   "5*1", "'bed.txt'", "nothere", "100,000", "1.5", "/",   ""};

/// The revision of the file held in base.txt with one setting.
void revise(std::string_view bytes) {
  const std::size_t h = std::hash<std::string_view>{}(bytes);
  const std::vector<app::Setting> settings{
      {kKeys[h % std::size(kKeys)], kValues[(h / 16) % std::size(kValues)]},
      {"save_file", "revised.txt"}};
  {
    const int fd = ::open("base.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    require(fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
            "cannot write base.txt");
    ::close(fd);
  }
  ::unlink("revised.txt");
  std::string out, err;
  const int status = app::revise_file("base.txt", settings, textio::Sink{-1, &out},
                                      textio::Sink{-1, &err});
  require(slurp("base.txt") == bytes, "a revision changed the file it revised from");
  if (status != 0) {
    require(::access("revised.txt", F_OK) != 0, "a refused revision wrote its file");
  } else {
    const std::string made = slurp("revised.txt");
    textio::LineReader lines(made);
    std::string o, e;
    require(app::explain(lines, "revised.txt", app::Mode::check, textio::Sink{-1, &o},
                         textio::Sink{-1, &e}) == 0,
            "a revision that ended well wrote a file that is not complete");
  }
  for (const auto& entry : std::filesystem::directory_iterator("."))
    require(entry.path().filename().string().rfind(".revised.txt.", 0) != 0 &&
                entry.path().filename().string().rfind(".base.txt.", 0) != 0,
            "a revision left a file beside");
  ::unlink("revised.txt");
  ::unlink("base.txt");
  ++revisions;
}
std::size_t through_descriptors = 0;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

Result explain(textio::LineReader& lines, app::Mode mode) {
  Result r;
  r.status =
      app::explain(lines, kOptions, mode, textio::Sink{-1, &r.out}, textio::Sink{-1, &r.err});
  return r;
}

Result explain(std::string_view bytes, app::Mode mode) {
  textio::LineReader lines(bytes);
  return explain(lines, mode);
}

/// The same reading from a descriptor, with the reader's sizes of shape.
Result explain(std::string_view bytes, app::Mode mode, const fuzz::ReadShape& shape) {
  const int fd = fuzz::descriptor_of(bytes, shape.pipe, "explained.txt");
  require(fd >= 0, "cannot make a descriptor to read from");
  Result r;
  {
    textio::LineReader lines(fd, shape.hold, shape.read);
    r = explain(lines, mode);
  }
  ::close(fd);
  return r;
}

bool operator==(const Result& a, const Result& b) {
  return a.status == b.status && a.out == b.out && a.err == b.err;
}

std::size_t lines_in(std::string_view bytes) {
  std::size_t n = 0;
  for (const char c : bytes) n += c == '\n';
  return n + (!bytes.empty() && bytes.back() != '\n' ? 1 : 0);
}

/// Every "options.txt:N:" that begins a line of text names a line inside.
void lines_inside(std::string_view text, std::size_t lines) {
  const std::string prefix = std::string(kOptions) + ":";
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    if (line.substr(0, prefix.size()) == prefix) {
      std::size_t n = 0;
      std::size_t i = prefix.size();
      for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        n = n * 10 + static_cast<std::size_t>(line[i] - '0');
      // "options.txt: ends early ..." names no line.
      if (i > prefix.size()) require(n >= 1 && n <= lines, "a reported line outside the file");
    }
    at = end + 1;
  }
}

/// The listing's records: "NNNNNN  ..." with the line number first.
void listing_inside(std::string_view text, std::size_t lines) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    if (line.size() > 8 && line[5] >= '0' && line[5] <= '9' && line.substr(6, 2) == "  ") {
      std::size_t n = 0;
      for (std::size_t i = 0; i < 6; ++i)
        if (line[i] != ' ') n = n * 10 + static_cast<std::size_t>(line[i] - '0');
      require(n >= 1 && n <= lines, "a listed line outside the file");
    }
    at = end + 1;
  }
}

const fuzz::Scratch* scratch = nullptr;

}  // namespace

extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=512";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::fuzzer_name = "fuzz_explain";
  scratch = &fuzz::make_scratch();
  std::atexit([] {
    std::fprintf(stderr,
                 "fuzz_explain: %zu files replayed through the wizard, %zu revised by key, %zu "
                 "read from descriptors\n",
                 replays, revisions, through_descriptors);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::ReadShape shape;
  if (size >= 2 && (data[0] & 0x80) != 0) {
    shape = fuzz::read_shape(data[0], data[1]);
    bytes.remove_prefix(2);
  }
  const std::size_t lines = lines_in(bytes);
  scratch->enter();

  const Result list = explain(bytes, app::Mode::list);
  const Result check = explain(bytes, app::Mode::check);
  const Result answers = explain(bytes, app::Mode::answers);
  const Result json = explain(bytes, app::Mode::json);
  require(list.status == 0 || list.status == 1, "a status other than 0 or 1");
  require(
      check.status == list.status && answers.status == list.status && json.status == list.status,
      "the modes disagree on the status");
  for (const Result* r : {&list, &check, &answers, &json}) lines_inside(r->err, lines);
  listing_inside(list.out, lines);
  if (shape.from_fd) {
    require(explain(bytes, app::Mode::list, shape) == list &&
                explain(bytes, app::Mode::check, shape) == check &&
                explain(bytes, app::Mode::answers, shape) == answers &&
                explain(bytes, app::Mode::json, shape) == json,
            "read from a descriptor, the file is explained otherwise than held in memory");
    ::unlink("explained.txt");
    ++through_descriptors;
  }

  const nlohmann::json doc = nlohmann::json::parse(json.out, nullptr, false);
  require(!doc.is_discarded(), "the JSON document does not parse");
  for (const auto& record : doc["records"]) {
    const std::size_t n = record["line"].get<std::size_t>();
    require(n >= 1 && n <= lines, "a JSON record outside the file");
  }
  const bool valid = doc["valid"].get<bool>();
  if (!valid) {
    const std::size_t n = doc["error"]["line"].get<std::size_t>();
    require(n >= 1 && n <= lines, "a JSON error outside the file");
  }
  require(valid == !answers.out.empty(), "answers for a faulty file, or none for a good one");
  require(doc["complete"].get<bool>() == (list.status == 0), "JSON and status disagree");

  // A file named in it that is not here would be refused by the wizard.
  if (valid && check.err.empty()) {
    ::unlink(kOptions);
    std::string console, diagnostic;
    {
      textio::Dialogue io(answers.out, answers.out.size(), textio::Sink{-1, &console});
      app::run(io, textio::Sink{-1, &diagnostic});
    }
    require(slurp(kOptions) == bytes, "the answers do not write the file again");
    ::unlink(kOptions);
    ++replays;
  }
  if (valid) revise(bytes);
  scratch->leave();
  return 0;
}
