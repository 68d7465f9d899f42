#include "common/revise.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <utility>

#include "common/keyed.h"
#include "common/labelled_answers.h"
#include "common/overwrite.h"
#include "common/run.h"
#include "common/warning_file.h"
#include "dialogue/dialogue.h"
#include "dialogue/question_description.h"
#include "dialogue/question_kinds.h"
#include "dialogue/tried_answers.h"
#include "readback/read_back.h"
#include "records/record_reader.h"
#include "sections/answers.h"
#include "sections/run_questions.h"
#include "text/answer_text.h"
#include "text/line.h"
#include "text/stop.h"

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

/// What the old file answered, for what a revision says of the new one.
struct OldAnswers {
  /// Answer lines by the field their question fills (in a loop with its
  /// place): a stand-in for a question of another branch that fills it.
  std::map<std::string, std::string> by_field;
  /// Those of by_field that are lists answered by their records' places
  /// (their text made only for a stand-in).
  std::map<std::string, textio::LineReader::Place> placed_by_field;
  std::string results;  ///< the results-file answer line
};

/// The file revised: read again where its records stand when it is a
/// regular file (its bytes never held), else held as read once.
struct RevisedFile {
  int fd = -1;
  std::string bytes;
  std::uint64_t size = 0;
  RevisedFile() = default;
  RevisedFile(const RevisedFile&) = delete;
  RevisedFile& operator=(const RevisedFile&) = delete;
  ~RevisedFile() {
    if (fd >= 0) ::close(fd);
  }
  /// The whole file's place, to compare what is written with.
  textio::LineReader::Place whole() const {
    return fd >= 0 ? textio::LineReader::Place{fd, nullptr, 0, size}
                   : textio::LineReader::Place{-1, bytes.data(), 0, bytes.size()};
  }
  /// "NAME:LINE: message" for a line the wizard cannot have written, read
  /// with every check; empty for a file without one.
  std::string strict_fault(std::string_view name) const {
    if (fd < 0) return app::strict_fault(bytes, name);
    if (::lseek(fd, 0, SEEK_SET) != 0) return {};
    textio::LineReader lines(fd);
    return app::strict_fault(lines, name);
  }
};

/// A file's answers read back one string a line, line ends kept, so that
/// each can be moved to its question's key: a long list's answer is never
/// held twice.
struct AnswerLines : FileAnswers {
  /// limit: the most a line can take (the file's size), reserved once a
  /// line is long so that it does not grow by copies.
  explicit AnswerLines(std::size_t limit) : limit_(limit) {}
  std::vector<std::string> lines;

  void answers(std::string_view text) override {
    while (!text.empty()) {
      if (!open_) lines.emplace_back();
      std::string& line = lines.back();
      const std::size_t end = text.find('\n');
      const std::string_view part =
          text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
      if (line.size() + part.size() > 64 * 1024 && line.capacity() < limit_) line.reserve(limit_);
      line.append(part);
      open_ = end == std::string_view::npos;
      text.remove_prefix(part.size());
    }
  }


 private:
  std::size_t limit_;
  bool open_ = false;  ///< the last line has no line end yet
};

/// Reads file and its answers by key into feed, as how reads them back;
/// the settings in their place. With unheld, a regular file is read where
/// it stands and its long lists are answered by their places (feed.placed).
int prepare(std::string_view file, std::vector<Setting>& settings, KeyedFeed& feed,
            std::string& message, RevisedFile& stored,
            Replayed how = {}, OldAnswers* old = nullptr, bool unheld = false) {
  const auto cannot_read = [&](int error) {
    message = std::string(kProgram) + ": cannot read " + std::string(file) + ": " +
              std::strerror(error);
    return 2;
  };
  if (unheld) {
    const int fd = ::open(std::string(file).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return cannot_read(errno);
    struct stat st{};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      stored.fd = fd;
      stored.size = static_cast<std::uint64_t>(st.st_size);
    } else {
      ::close(fd);
    }
  }
  int error = 0;
  if (stored.fd < 0 && !read_whole(file, stored.bytes, error)) return cannot_read(error);
  AnswerLines g(stored.fd >= 0 ? static_cast<std::size_t>(stored.size) : stored.bytes.size());
  g.keep_places = unheld;
  Reading r;
  if (stored.fd >= 0) {
    textio::LineReader lines(stored.fd);
    r = read_answers(lines, file, g, how);
    if (lines.error() != 0) return cannot_read(lines.error());
  } else {
    r = read_answers(stored.bytes, file, g, how);
  }
  if (r.outcome == Reading::Outcome::invalid) {
    message = how.exact_reals ? std::string(file) + ":" + std::to_string(r.invalid.line) + ": " +
                                    r.invalid.message
                              : stored.strict_fault(file);
    return 2;
  }
  std::map<std::size_t, textio::LineReader::Place> placed;
  for (const FileAnswers::Placed& p : g.placed) placed.emplace(p.line, p.at);
  g.lines.insert(g.lines.begin(), std::move(g.stream));  // the file's name, the first answer
  std::string().swap(g.stream);
  /// Each answer line goes to its question's key, as the reading named it:
  /// moved there, not copied.
  std::vector<FileAnswers::Key>& asked = g.keys;
  if (asked.empty()) asked.emplace_back();
  asked[0] = FileAnswers::Key{&sections::kSaveFile, 0};
  std::vector<std::string> keys;
  keys.reserve(asked.size());
  for (std::size_t k = 0; k < asked.size() && k < g.lines.size(); ++k) {
    const FileAnswers::Key& a = asked[k];
    if (a.question == nullptr) continue;
    std::string& line = g.lines[k];
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line += '\n';
    keys.push_back(key_name(*a.question, a.index));
    std::string& slot = feed.answers[keys.back()];
    const auto at = placed.find(k);
    if (at != placed.end()) {
      feed.placed[keys.back()] = at->second;
      line.clear();
    }
    slot = std::move(line);
    if (old != nullptr) {
      /// A question whose key is its field would have the answer by key.
      if (a.question->key != a.question->field) {
        old->by_field.emplace(key_name(a.question->field, a.index), slot);
        if (at != placed.end())
          old->placed_by_field.emplace(key_name(a.question->field, a.index), at->second);
      }
      if (keys.back() == sections::kErrsFileName.key) old->results = slot;
    }
  }
  std::vector<std::string>().swap(g.lines);
  for (const std::size_t line : g.free)
    if (line < keys.size()) feed.free.insert(keys[line]);
  /// Settings that change no answer but the new file's name make the run
  /// the file's own, whatever its free answers hold.
  bool changes = false;
  for (auto s = settings.begin(); s != settings.end(); ++s) {
    if (all_digits(s->key)) {
      const std::string given = s->key;
      if (!key_of_line(g, *s, message)) return 2;
      /// Named once by its line and once by its key, one answer is given twice.
      for (auto t = settings.begin(); t != settings.end(); ++t) {
        if (t == s || t->key != s->key) continue;
        message = std::string(kProgram) + ": --set " + given + "=" + s->value + " and --set " +
                  t->key + "=" + t->value + " both answer " + s->key + "; give one";
        return 2;
      }
    }
  }
  for (Setting& s : settings) {
    std::string& slot = feed.text(s.key);
    std::string line = s.value + "\n";
    changes = changes || (s.key != sections::kSaveFile.key && slot != line);
    slot = std::move(line);
    feed.free.erase(s.key);
  }
  if (!changes) feed.free.clear();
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

/// The question that ended a run, and whether it had no answer (else it
/// refused the one it had).
struct Failure {
  const textio::Question* question = nullptr;
  std::int32_t index = 0;
  std::string_view section;
  bool unanswered = false;
};

/// How feed_run runs and what it watches of the bytes written.
struct FeedRun {
  bool trial = false;
  /// A walk for the questions a branch asks: every name is taken as an
  /// existing file and lists of reals pass unread, so that a stand-in count
  /// is not refused for an old list's length, and a long list costs nothing.
  bool walk = false;
  /// Receives the question that ended a failed run.
  Failure* failure = nullptr;
  /// When set, a question without an answer is not the only one named:
  /// the run goes on past each with a stand-in, these being the old file's.
  const OldAnswers* old = nullptr;
  /// Receive the name written and, when another options file stood there,
  /// what it was.
  std::string* written = nullptr;
  std::string* replaced = nullptr;
  /// Receives the likely slips of the file written, as --check words them.
  std::string* warnings = nullptr;
  /// Places of real lists to find among the records written; lists_matched
  /// says whether each was.
  std::span<const textio::LineReader::Place> lists;
  bool* lists_matched = nullptr;
  /// The bytes compared with what the run writes (held, or a file where it
  /// stands); same says whether they were written exactly.
  const std::string* reference = nullptr;
  const textio::LineReader::Place* reference_file = nullptr;
  bool* same = nullptr;
  /// Called once the run is known good, before its file takes its place:
  /// a status other than 0 (and its message) ends it there.
  std::function<int(const std::vector<textio::Asked>&, std::string&)> before_keep;
};

int feed_run(KeyedFeed& feed, const std::vector<Setting>& settings, std::string_view file,
             const FeedRun& how, std::vector<textio::Asked>& asked, std::string& message);

/// Answers to try in place of one a question lacks: the old file's for the
/// field it fills, else the smallest values it allows.
std::vector<std::string> stand_ins(const textio::Question& q, std::int32_t index,
                                   const OldAnswers& old) {
  std::vector<std::string> v;
  if (const auto it = old.by_field.find(key_name(q.field, index)); it != old.by_field.end()) {
    const auto at = old.placed_by_field.find(it->first);
    if (at == old.placed_by_field.end()) {
      v.push_back(it->second);
    } else {
      std::string line;
      textio::list_fields_text(at->second, textio::kRealWidth, line, static_cast<std::size_t>(-1),
                               [](std::string&) {});
      v.push_back(line + "\n");
    }
  }
  switch (q.kind) {
    case textio::Kind::choice:
    case textio::Kind::yes_no: {
      const std::int64_t lo = q.allowed.lo == INT_MIN ? 0 : q.allowed.lo;
      for (std::int64_t x = lo; x <= q.allowed.hi && x < lo + 10; ++x)
        v.push_back(std::to_string(x) + "\n");
      break;
    }
    case textio::Kind::existing_file:
    case textio::Kind::name:
      v.push_back("stand-in.txt\n");
      break;
    case textio::Kind::value:
      /// One value (a count as the answers after it need), or a list of as
      /// many as the question takes.
      for (int n = 0; n <= 16; ++n) v.push_back(std::to_string(n) + "\n");
      for (int n = 2; n <= 16; ++n) v.push_back(std::to_string(n) + "*1\n");
      break;
  }
  return v;
}

/// The questions a revision leaves without an answer, first the one given:
/// each is given a stand-in and the run tried again, until it goes through
/// or no stand-in is taken (complete says which).
std::vector<Failure> missing_answers(KeyedFeed& feed, const std::vector<Setting>& settings,
                                     std::string_view file, const OldAnswers& old,
                                     const Failure& first, bool& complete) {
  struct StandIn {
    std::string key;
    std::vector<std::string> values;
    std::size_t at = 0;
  };
  std::vector<Failure> missing;
  std::vector<StandIn> put;
  const auto stand_in = [&](const Failure& f) {
    missing.push_back(f);
    StandIn s{key_name(*f.question, f.index), stand_ins(*f.question, f.index, old)};
    if (s.values.empty()) return false;
    feed.free.erase(s.key);
    feed.answers[s.key] = s.values.front();
    put.push_back(std::move(s));
    return true;
  };
  complete = stand_in(first);
  constexpr int kTrials = 400;
  int trials = 0;
  for (; complete && trials < kTrials; ++trials) {
    Failure f;
    std::vector<textio::Asked> asked;
    std::string message;
    const FeedRun how{.trial = true, .walk = true, .failure = &f};
    if (feed_run(feed, settings, file, how, asked, message) == 0 || f.question == nullptr) break;
    const std::string k = key_name(*f.question, f.index);
    auto s = std::find_if(put.begin(), put.end(), [&](const StandIn& x) { return x.key == k; });
    if (f.unanswered) {
      if (s != put.end()) break;
      complete = stand_in(f);
      continue;
    }
    /// An answer given that is refused past a stand-in may be refused for
    /// it (a list of integers longer than the count stood in): the last
    /// stand-in is tried with its next value.
    if (s == put.end()) s = put.end() - 1;
    if (++s->at >= s->values.size()) {
      complete = false;
      break;
    }
    feed.answers[s->key] = s->values[s->at];
  }
  if (trials == kTrials) complete = false;
  for (const StandIn& s : put) feed.answers.erase(s.key);
  return missing;
}

/// The message for questions without an answer: one names its question
/// and the --set that answers it; more each have a line, with a word that
/// the later ones were found past stand-ins for the earlier.
std::string missing_message(const std::vector<Failure>& missing, bool complete) {
  const auto one = [](const Failure& f) {
    return named(f.question, f.index, f.section) + "; --set " + key_name(*f.question, f.index) +
           "=VALUE answers it";
  };
  if (missing.size() == 1 && complete) return std::string(kProgram) + ": no answer to " + one(missing[0]);
  std::string m = std::string(kProgram) + ": no answer to " + std::to_string(missing.size()) +
                  (missing.size() == 1 ? " question" : " questions") + ":\n";
  for (const Failure& f : missing) m += "  " + one(f) + "\n";
  if (!complete) m += "  and perhaps more after the last: no stand-in answer to it was taken\n";
  if (missing.size() > 1)
    m += "each after the first was found past a stand-in answer to those before it (the old "
         "file's for its field, else the smallest allowed): the answers given may change which "
         "are asked";
  else
    m += "the answer given may lead to more";
  return m;
}

/// The closest keys the run asks to key, by edit distance: one to three.
std::string closest_keys(std::string_view key, const std::vector<textio::Asked>& asked) {
  const auto distance = [](std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
      std::size_t diagonal = row[0];
      row[0] = i;
      for (std::size_t j = 1; j <= b.size(); ++j) {
        const std::size_t above = row[j];
        row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
        diagonal = above;
      }
    }
    return row[b.size()];
  };
  std::vector<std::pair<std::size_t, std::string>> keys;
  for (const textio::Asked& a : asked) {
    std::string k = key_name(*a.question, a.index);
    if (std::none_of(keys.begin(), keys.end(), [&](const auto& x) { return x.second == k; }))
      keys.emplace_back(distance(key, k), std::move(k));
  }
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  std::string s;
  for (std::size_t i = 0; i < keys.size() && i < 3; ++i) {
    /// Past the first, only as close as it.
    if (i > 0 && keys[i].first > keys[0].first) break;
    s += (i == 0 ? "" : ", ") + keys[i].second;
  }
  return s;
}

/// The run (with nothing written for a trial): 0 when every question has
/// an answer it takes and every setting is asked; else the message, and 1
/// for a question without an answer, 2 for the rest.
int feed_run(KeyedFeed& feed, const std::vector<Setting>& settings, std::string_view file,
             const FeedRun& how, std::vector<textio::Asked>& asked, std::string& message) {
  const bool trial = how.trial;
  std::string shown, diagnostic;
  textio::Dialogue io(std::string_view{}, 1, textio::Sink{-1, &shown});
  if (how.reference != nullptr) io.file.compare_with(*how.reference);
  if (how.reference_file != nullptr) io.file.compare_with(*how.reference_file);
  if (!how.lists.empty()) io.file.match_lists(how.lists);
  WarningFile records(io.file);
  io.records = &records;
  io.asked_log = &asked;
  if (how.walk) io.world = &textio::every_file_there();
  /// Tried: a refused answer or a question without one ends the run.
  textio::TriedAnswers tried(io, &feed);
  if (how.walk) tried.skim_lists();
  io.source = &tried;
  const auto failed = [&](const textio::Question* q, std::int32_t index, std::string_view section,
                          bool unanswered) {
    if (how.failure != nullptr) *how.failure = Failure{q, index, section, unanswered};
  };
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
    const std::string k = key_name(*q, index);
    if (!feed.answers.contains(k)) return std::string();
    std::string v = feed.text(k);
    if (!v.empty() && v.back() == '\n') v.pop_back();
    return v;
  };
  const auto where_set = [&](const textio::Question* q, std::int32_t index) {
    const std::string k = q != nullptr ? key_name(*q, index) : "";
    return is_set(settings, k) ? " (given by --set " + k + ")" : std::string(" (from ") + std::string(file) + ")";
  };
  const DiscardedFile discarded{std::string(file)};
  const BesideFile beside;
  try {
    if (trial) {
      run(io, textio::Sink{-1, &diagnostic},
          RunOptions{.writing = &discarded, .stopped = &stopped});
    } else {
      run(io, textio::Sink{-1, &diagnostic}, RunOptions{.writing = &beside, .stopped = &stopped});
    }
    if (!stopped) tried.check_last();
  } catch (const textio::Unanswered& u) {
    const Failure first{u.question, u.index, io.section, true};
    failed(u.question, u.index, io.section, true);
    bool complete = true;
    message = missing_message(how.old != nullptr
                                  ? missing_answers(feed, settings, file, *how.old, first, complete)
                                  : std::vector<Failure>{first},
                              complete);
    return 1;
  } catch (const textio::Refused& r) {
    failed(r.question, r.index, tried.last().section, false);
    message = std::string(kProgram) + ": " + named(r.question, r.index, tried.last().section) +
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
    const textio::Asked& at = tried.last();
    failed(at.question, at.index, at.section, false);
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
    message = std::string(kProgram) + ": --set " + s.key +
              ": the run asks no question of that key; the closest it asks: " +
              closest_keys(s.key, asked);
    return 2;
  }
  if (how.same != nullptr) *how.same = io.file.same_as_reference();
  if (how.lists_matched != nullptr) *how.lists_matched = io.file.lists_matched();
  if (how.before_keep)
    if (const int status = how.before_keep(asked, message); status != 0) return status;
  if (!trial) {
    /// Another file of that name is replaced only when it is an options
    /// file: a data file named by a slip is not lost.
    const std::string target = io.file.name();
    if (!same_file(target, file)) {
      const Existing there = existing(target, true);
      if (there.exists && !there.options_file) {
        message = std::string(kProgram) + ": " + textio::escaped(target, textio::Escape::name) +
                  " is " + (there.what.empty() ? "a file that cannot be read" : there.what) +
                  "; --set " + std::string(sections::kSaveFile.key) +
                  "=NAME names another file to write";
        return 2;
      }
      if (there.exists && how.replaced != nullptr) *how.replaced = there.what;
    }
    if (how.written != nullptr) *how.written = target;
    try {
      io.file.replace_named();
    } catch (const textio::Stop& stop) {
      message = std::string(kProgram) + ": " + stop.message;
      return 2;
    }
    message = "Wrote " + io.file.name();
    if (how.warnings != nullptr) *how.warnings = records.lines(io.file.name());
  }
  drop.keep = true;
  return 0;
}

/// What a person running revisions in a script needs to hear of the file
/// written: its warnings (from the walk that wrote it), the options file it
/// replaced, and a results file
/// it shares with the file it was made from (two inversion runs of them
/// would write over each other's results).
std::string after_writing(std::string_view file, const std::string& written,
                          const std::string& replaced, const std::string& old_results,
                          const std::string& results, const std::string& warnings) {
  if (written.empty()) return {};
  std::string said = warnings;
  const std::string shown = textio::escaped(written, textio::Escape::name);
  if (!replaced.empty())
    said += std::string(kProgram) + ": " + shown + " replaced the file of that name: " + replaced + "\n";
  if (!same_file(written, file) && !results.empty() && results == old_results) {
    said += std::string(kProgram) + ": " + shown + " keeps the results file " +
            results.substr(0, results.size() - 1) + " of " +
            textio::escaped(file, textio::Escape::name) +
            ", so inversion runs of both write it; --set " +
            std::string(sections::kErrsFileName.key) + "=NAME gives " + shown + " its own\n";
  }
  return said;
}

}  // namespace

int revised_stream(std::string_view file, std::vector<Setting> settings, bool labels,
                   std::string& stream, std::string& message) {
  KeyedFeed feed;
  OldAnswers old;
  {
    RevisedFile stored;
    if (const int status = prepare(file, settings, feed, message, stored, {}, &old);
        status != 0)
      return status;
  }
  std::vector<textio::Asked> asked;
  FeedRun how{.trial = true};
  how.old = &old;
  if (const int status = feed_run(feed, settings, file, how, asked, message); status != 0)
    return status;
  for (const textio::Asked& a : asked) {
    const std::string k = key_name(*a.question, a.index);
    std::string line = feed.answers[k];
    if (!line.empty() && line.back() == '\n') line.pop_back();
    stream += line;
    if (labels) stream += label_of(a);
    stream += '\n';
  }
  return 0;
}

int revise_file(std::string_view file, std::vector<Setting> settings, textio::Sink out,
                textio::Sink diagnostics) {
  KeyedFeed feed;
  std::string message;
  std::vector<textio::Asked> asked;
  /// The lists' numbers are not read back: each list is answered by its
  /// record's place and read from there into its array as the run asks it.
  /// The revision compares what it writes with the file where it stands,
  /// and only when they differ is the file read again with every check.
  RevisedFile stored;
  std::vector<textio::LineReader::Place> lists;
  OldAnswers old;
  int status =
      prepare(file, settings, feed, message, stored,
              Replayed{.record_form = true, .exact_reals = false, .unchecked = &lists}, &old, true);
  const textio::LineReader::Place whole = stored.whole();
  std::string written, replaced, warnings;
  if (status == 0) {
    FeedRun how{.trial = false};
    how.warnings = &warnings;
    how.old = &old;
    how.written = &written;
    how.replaced = &replaced;
    bool same = false;
    bool matched = false;
    how.reference_file = &whole;
    how.same = &same;
    how.lists = lists;
    how.lists_matched = &matched;
    /// The file read again with every check, once at most: its numbers
    /// were taken unchecked, and the message of a faulty line is its own.
    std::optional<std::string> fault;
    const auto fault_once = [&]() -> const std::string& {
      if (!fault) fault = stored.strict_fault(file);
      return *fault;
    };
    how.before_keep = [&](const std::vector<textio::Asked>&, std::string& message_) {
      /// Each list written again in the wizard's digits was in its form.
      if (!same && !matched && !fault_once().empty()) {
        message_ = fault_once();
        return 2;
      }
      return 0;
    };
    status = feed_run(feed, settings, file, how, asked, message);
    if (status != 0 && !fault_once().empty()) message = fault_once();
  }
  if (status != 0) {
    textio::write_all(diagnostics, message + "; nothing was written\n");
    return 2;
  }
  textio::write_all(out, message + ": " + std::to_string(asked.size()) + " answers, " +
                             std::to_string(settings.size()) + " of them set.\n");
  /// The answers and the old bytes go before the new file is read back.
  const std::string results = std::move(feed.answers[std::string(sections::kErrsFileName.key)]);
  feed.answers.clear();
  textio::write_all(diagnostics,
                    after_writing(file, written, replaced, old.results, results, warnings));
  return 0;
}

int revise_at_terminal(std::string_view file, textio::Dialogue& io, textio::ConsoleAnswers& console,
                       textio::Sink diagnostics) {
  KeyedFeed feed;
  std::string message;
  std::vector<Setting> none;
  {
    RevisedFile stored;
    if (const int status = prepare(file, none, feed, message, stored); status != 0) {
      textio::write_all(diagnostics, message + "; nothing was written\n");
      return status;
    }
  }
  console.prefill_from(&feed);
  const BesideFile beside;
  const int status =
      run(io, diagnostics, RunOptions{.writing = &beside, .revised = std::string(file)});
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
