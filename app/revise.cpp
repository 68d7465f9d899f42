#include "app/revise.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <utility>

#include "app/keyed.h"
#include "app/read_back.h"
#include "app/run.h"
#include "sections/answers.h"
#include "sections/run_questions.h"
#include "textio/answer_text.h"
#include "textio/record_reader.h"
#include "textio/dialogue.h"
#include "textio/question.h"
#include "textio/questions.h"
#include "textio/stop.h"

namespace app {

namespace {

constexpr std::string_view kProgram = "trishear-options";

/// The file's answers by key, the settings in their place.
bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

/// A setting named by a line of the file: the key of the question that
/// wrote that line (in a loop, its place), or a message.
bool key_of_line(const FileAnswers& g, Setting& s, std::string& message) {
  const std::size_t n = std::strtoul(s.key.c_str(), nullptr, 10);
  for (const FileAnswers::Line& l : g.records) {
    if (l.line > n) break;
    if (l.line < n) continue;
    if (l.key.empty()) {
      message = std::string(kProgram) + ": --set " + s.key + ": line " + s.key +
                " answers no question of its own";
      return false;
    }
    s.key = key_name(l.key, l.index);
    return true;
  }
  message = std::string(kProgram) + ": --set " + s.key + ": the file has no record at line " + s.key;
  return false;
}

/// An answer the file does not decide, by key, and another value it
/// equally allows (an answer line).
struct FreeAnswer {
  std::string key;
  std::string alternate;
};

/// "FILE:LINE: ..." when bytes, read with every check, hold a line the
/// wizard cannot have written; else empty.
std::string fault_of(std::string_view bytes, std::string_view file) {
  sections::Listener checked;
  textio::LineReader lines(bytes);
  sections::Answers a;
  const Reading r = read_back(a, lines, checked, false);
  if (r.outcome != Reading::Outcome::invalid) return {};
  return std::string(file) + ":" + std::to_string(r.invalid.line) + ": " + r.invalid.message;
}

/// Reads file into bytes and its answers by key into feed, as how reads
/// them back; the settings in their place.
int prepare(std::string_view file, std::vector<Setting>& settings, KeyedFeed& feed,
            std::vector<FreeAnswer>& free, std::string& message, std::string& bytes,
            Replayed how = {}) {
  int error = 0;
  if (!read_whole(file, bytes, error)) {
    message = std::string(kProgram) + ": cannot read " + std::string(file) + ": " +
              std::strerror(error);
    return 2;
  }
  FileAnswers g;
  const Reading r = read_answers(bytes, file, g, how);
  if (r.outcome == Reading::Outcome::invalid) {
    message = how.exact_reals ? std::string(file) + ":" + std::to_string(r.invalid.line) + ": " +
                                    r.invalid.message
                              : fault_of(bytes, file);
    return 2;
  }
  /// Each answer line goes to its question's key: one copy of its text.
  const std::vector<textio::Asked> asked = questions_of(g.stream);
  std::vector<std::string> keys;
  keys.reserve(asked.size());
  std::string_view rest = g.stream;
  for (const textio::Asked& a : asked) {
    if (rest.empty()) break;
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    keys.push_back(key_name(*a.question, a.index));
    std::string& slot = feed.answers[keys.back()];
    slot.reserve(line.size() + 1);
    slot.assign(line);
    slot += '\n';
  }
  std::string().swap(g.stream);
  for (const FileAnswers::Free& f : g.free)
    if (f.line < keys.size()) free.push_back({keys[f.line], std::to_string(f.alternate) + "\n"});
  /// Settings that change no answer but the new file's name make the run
  /// the file's own, whatever its free answers hold.
  bool changes = false;
  for (Setting& s : settings) {
    if (all_digits(s.key) && !key_of_line(g, s, message)) return 2;
    std::string& slot = feed.answers[s.key];
    std::string line = s.value + "\n";
    changes = changes || (s.key != sections::kSaveFile.key && slot != line);
    slot = std::move(line);
    std::erase_if(free, [&](const FreeAnswer& f) { return f.key == s.key; });
  }
  if (!changes) free.clear();
  return 0;
}

std::string named(const textio::Question* q, std::int32_t index, std::string_view section) {
  if (q == nullptr) return "the run";
  return "\"" + textio::listing(*q) + "\" (key " + key_name(*q, index) + ", section " +
         std::string(section) + ")";
}

bool is_set(const std::vector<Setting>& settings, const std::string& key) {
  for (const Setting& s : settings)
    if (s.key == key) return true;
  return false;
}

/// How feed_run runs and what it watches of the bytes written.
struct FeedRun {
  bool trial = false;
  /// Receives the bytes the run writes.
  std::string* copy = nullptr;
  /// Lines of real lists to find among the records written; lists_matched
  /// says whether each was.
  std::span<const std::string_view> lists;
  bool* lists_matched = nullptr;
  /// Real lists are copied and compared as their values (OptionsFile).
  bool trace = false;
  /// The bytes compared with what the run writes; same says whether they
  /// were written exactly.
  const std::string* reference = nullptr;
  bool* same = nullptr;
  /// Called once the run is known good, before its file takes its place:
  /// a status other than 0 (and its message) ends it there.
  std::function<int(const std::vector<textio::Asked>&, std::string&)> before_keep;
};

/// The run (with nothing written for a trial): 0 when every question has
/// an answer it takes and every setting is asked; else the message, and 1
/// for a question without an answer, 2 for the rest.
int feed_run(KeyedFeed& feed, const std::vector<Setting>& settings, std::string_view file,
             const FeedRun& how, std::vector<textio::Asked>& asked, std::string& message) {
  const bool trial = how.trial;
  std::string shown, diagnostic;
  textio::Dialogue io(std::string_view{}, 1, textio::Sink{-1, &shown});
  io.file.copy_to(how.copy);
  if (how.reference != nullptr) io.file.compare_with(*how.reference);
  if (!how.lists.empty()) io.file.match_lists(how.lists);
  if (how.trace) io.file.trace_lists();
  io.feed = &feed;
  io.asked_log = &asked;
  io.refusals_stop = true;
  /// The new file is closed beside its name; it takes that place only once
  /// every setting is known to be asked.
  struct Drop {
    textio::Dialogue& io;
    bool keep = false;
    ~Drop() {
      if (!keep) io.file.abandon();
    }
  } drop{io};
  std::optional<textio::Stop> stopped;
  const auto value_of = [&](const textio::Question* q, std::int32_t index) {
    if (q == nullptr) return std::string();
    const auto it = feed.answers.find(key_name(*q, index));
    if (it == feed.answers.end()) return std::string();
    std::string v = it->second;
    if (!v.empty() && v.back() == '\n') v.pop_back();
    return v;
  };
  const auto where_set = [&](const textio::Question* q, std::int32_t index) {
    const std::string k = q != nullptr ? key_name(*q, index) : "";
    return is_set(settings, k) ? " (given by --set " + k + ")" : std::string(" (from ") + std::string(file) + ")";
  };
  try {
    if (trial) {
      run(io, textio::Sink{-1, &diagnostic},
          RunOptions{.replace = std::string(file), .trial = true, .stopped = &stopped});
    } else {
      run(io, textio::Sink{-1, &diagnostic}, RunOptions{.revising = true, .stopped = &stopped});
    }
    if (!stopped) textio::check_fed_answer(io);
  } catch (const textio::Unanswered& u) {
    const std::string k = key_name(*u.question, u.index);
    message = std::string(kProgram) + ": no answer to " + named(u.question, u.index, io.section) +
              "; --set " + k + "=VALUE answers it";
    return 1;
  } catch (const textio::Refused& r) {
    message = std::string(kProgram) + ": " + named(r.question, r.index, io.fed.section) +
              " refuses the answer " + value_of(r.question, r.index) + where_set(r.question, r.index) +
              ": " + r.error;
    return 2;
  }
  if (stopped && stopped->cause != textio::Cause::bad_answer &&
      stopped->cause != textio::Cause::end_of_input) {
    message = std::string(kProgram) + ": " + stopped->message;
    return 2;
  }
  if (stopped) {
    const textio::Asked& at = io.fed;
    const std::string why = stopped->cause == textio::Cause::end_of_input
                                ? "it holds fewer values than the question takes"
                                : stopped->message;
    message = std::string(kProgram) + ": " + named(at.question, at.index, at.section) +
              " cannot take the answer " + value_of(at.question, at.index) +
              where_set(at.question, at.index) + ": " + why;
    return 2;
  }
  for (const Setting& s : settings) {
    if (feed.used[s.key] > 0) continue;
    message = std::string(kProgram) + ": --set " + s.key + ": the run asks no question of that key";
    return 2;
  }
  if (how.same != nullptr) *how.same = io.file.same_as_reference();
  if (how.lists_matched != nullptr) *how.lists_matched = io.file.lists_matched();
  if (how.before_keep)
    if (const int status = how.before_keep(asked, message); status != 0) return status;
  if (!trial) {
    try {
      io.file.replace_named();
    } catch (const textio::Stop& stop) {
      message = std::string(kProgram) + ": " + stop.message;
      return 2;
    }
    message = "Wrote " + io.file.name();
  }
  drop.keep = true;
  return 0;
}

/// The revision, which wrote bytes, keeps its free answers only while
/// none can change what it writes: each used is tried with its alternate,
/// and one that changes the bytes or the outcome counts as unanswered
/// (status 1 and the message of a question without an answer).
int check_free_answers(KeyedFeed& feed, const std::vector<FreeAnswer>& free,
                       const std::vector<Setting>& settings, std::string_view file,
                       const std::vector<textio::Asked>& asked, const std::string& bytes,
                       std::string& message) {
  std::vector<std::string> tried;
  for (const textio::Asked& a : asked) {
    const std::string k = key_name(*a.question, a.index);
    const auto f = std::find_if(free.begin(), free.end(),
                                [&](const FreeAnswer& x) { return x.key == k; });
    if (f == free.end() || std::find(tried.begin(), tried.end(), k) != tried.end()) continue;
    tried.push_back(k);
    std::string& slot = feed.answers[k];
    std::string kept = std::exchange(slot, f->alternate);
    bool same = false;
    std::vector<textio::Asked> other_asked;
    std::string other_message;
    const FeedRun how{.trial = true, .trace = true, .reference = &bytes, .same = &same};
    const int status = feed_run(feed, settings, file, how, other_asked, other_message);
    feed.answers[k] = std::move(kept);
    if (status == 0 && same) continue;
    message = std::string(kProgram) + ": no answer to " + named(a.question, a.index, a.section) +
              "; --set " + k + "=VALUE answers it";
    return 1;
  }
  return 0;
}

/// How a run checks its free answers before it is kept: nothing when there
/// are none to check.
FeedRun checked(bool trial, KeyedFeed& feed, const std::vector<FreeAnswer>& free,
                const std::vector<Setting>& settings, std::string_view file,
                std::string& bytes) {
  FeedRun how{.trial = trial};
  if (free.empty()) return how;
  how.copy = &bytes;
  how.trace = true;
  how.before_keep = [&feed, &free, &settings, file, &bytes](
                        const std::vector<textio::Asked>& asked, std::string& message) {
    return check_free_answers(feed, free, settings, file, asked, bytes, message);
  };
  return how;
}

}  // namespace

int revised_stream(std::string_view file, std::vector<Setting> settings, bool labels,
                   std::string& stream, std::string& message) {
  KeyedFeed feed;
  std::vector<FreeAnswer> free;
  std::string file_bytes;
  if (const int status = prepare(file, settings, feed, free, message, file_bytes);
      status != 0)
    return status;
  std::string().swap(file_bytes);
  std::vector<textio::Asked> asked;
  std::string bytes;
  if (const int status = feed_run(feed, settings, file,
                                  checked(true, feed, free, settings, file, bytes), asked,
                                  message);
      status != 0)
    return status;
  for (const textio::Asked& a : asked) {
    const std::string k = key_name(*a.question, a.index);
    std::string line = feed.answers[k];
    if (!line.empty() && line.back() == '\n') line.pop_back();
    stream += line;
    if (labels) stream += " ! " + k + ": " + textio::listing(*a.question);
    stream += '\n';
  }
  return 0;
}

int revise_file(std::string_view file, std::vector<Setting> settings, textio::Sink out,
                textio::Sink diagnostics) {
  KeyedFeed feed;
  std::string message;
  std::vector<textio::Asked> asked;
  std::vector<FreeAnswer> free;
  /// The lists' numbers are read back unchecked and replayed in the file's
  /// digits; the revision compares what it writes with the file, and only
  /// when they differ is the file read again with every check.
  std::string file_bytes;
  std::vector<std::string_view> lists;
  int status = prepare(file, settings, feed, free, message, file_bytes,
                       Replayed{.record_form = true, .exact_reals = false, .unchecked = &lists});
  std::string bytes;
  if (status == 0) {
    FeedRun how = checked(false, feed, free, settings, file, bytes);
    bool same = false;
    bool matched = false;
    how.reference = &file_bytes;
    how.same = &same;
    how.lists = lists;
    how.lists_matched = &matched;
    how.before_keep = [&, free_check = std::move(how.before_keep)](
                          const std::vector<textio::Asked>& asked_, std::string& message_) {
      /// Each list written again in the wizard's digits was in its form.
      if (!same && !matched) {
        if (std::string fault = fault_of(file_bytes, file); !fault.empty()) {
          message_ = std::move(fault);
          return 2;
        }
      }
      return free_check ? free_check(asked_, message_) : 0;
    };
    status = feed_run(feed, settings, file, how, asked, message);
    if (status != 0)
      if (std::string fault = fault_of(file_bytes, file); !fault.empty()) message = std::move(fault);
  }
  if (status != 0) {
    textio::write_all(diagnostics, message + "; nothing was written\n");
    return 2;
  }
  textio::write_all(out, message + ": " + std::to_string(asked.size()) + " answers, " +
                             std::to_string(settings.size()) + " of them set.\n");
  return 0;
}

int revise_at_terminal(std::string_view file, textio::Dialogue& io, textio::Sink diagnostics) {
  KeyedFeed feed;
  std::string message;
  std::vector<Setting> none;
  std::vector<FreeAnswer> free;
  std::string file_bytes;
  if (const int status = prepare(file, none, feed, free, message, file_bytes); status != 0) {
    textio::write_all(diagnostics, message + "; nothing was written\n");
    return status;
  }
  std::string().swap(file_bytes);
  io.prefill = &feed;
  const int status =
      run(io, diagnostics, RunOptions{.revising = true, .revised = std::string(file)});
  if (status != 0) return status;
  try {
    io.file.replace_named();
  } catch (const textio::Stop& stop) {
    textio::write_all(diagnostics, std::string(kProgram) + ": " + stop.message + "\n");
    return 2;
  }
  return 0;
}

}  // namespace app
