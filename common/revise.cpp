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
#include "console/input.h"
#include "dialogue/answer_table.h"
#include "dialogue/dialogue.h"
#include "dialogue/question_description.h"
#include "dialogue/question_kinds.h"
#include "dialogue/table_answers.h"
#include "readback/read_back.h"
#include "readback/table_reading.h"
#include "reader/forgiving.h"
#include "reader/reader.h"
#include "records/byte_watch.h"
#include "records/record_reader.h"
#include "sections/answers.h"
#include "sections/flow.h"
#include "sections/questions.h"
#include "sections/run_questions.h"
#include "text/answer_text.h"
#include "text/line.h"
#include "text/stop.h"

namespace app {

namespace {

constexpr std::string_view kProgram = "trishear-options";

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
  message =
      std::string(kProgram) + ": --set " + s.key + ": the file has no record at line " + s.key;
  return false;
}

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

/// What a revision reads of the file and its settings.
struct Revision {
  textio::AnswerTable table;
  /// The settings by key name: read once, before any walk, where the
  /// question's description fixes the answer's shape (a whole number, so
  /// many numbers); else the text, read as typed where it is asked (the
  /// values a list takes depend on the counts before it, a name is judged
  /// by the question).
  std::map<std::string, textio::TypedAnswer> settings;
  /// The settings as typed, as messages name them.
  std::map<std::string, std::string> typed;
  std::string results;  ///< the old results-file answer line
};

/// The shape of an answer its question's description fixes: one whole
/// number (4 or 8 bytes), or so many numbers on one record (a list's length
/// is the walk's to know).
struct Shape {
  enum class Kind { none, int32, int64, reals } kind = Kind::none;
  std::size_t count = 0;  ///< numbers, for reals
  bool operator==(const Shape&) const = default;
};
Shape shape_of(const textio::Question& q) {
  if (q.record == textio::Record::int32 ||
      (!q.record && (q.kind == textio::Kind::choice || q.kind == textio::Kind::yes_no)))
    return {Shape::Kind::int32, 1};
  if (q.record == textio::Record::int64) return {Shape::Kind::int64, 1};
  if (q.record == textio::Record::real && q.kind == textio::Kind::value) {
    /// One number to each field the answer fills.
    std::size_t n = 0;
    for (std::size_t i = 0; i < q.field.size(); ++i)
      if (q.field[i] != ' ' && (i == 0 || q.field[i - 1] == ' ')) ++n;
    return {Shape::Kind::reals, n};
  }
  return {};
}

/// The question a setting's key names and its section, where every
/// description of that key fixes one shape alike; else none.
struct FixedShape {
  const textio::Question* question = nullptr;
  std::string_view section;
  Shape shape;
};
FixedShape fixed_shape_question(std::string_view key) {
  if (const std::size_t dot = key.find('.'); dot != std::string_view::npos)
    key = key.substr(0, dot);
  FixedShape found;
  bool others = false;
  for (const sections::Section s : sections::kOrder)
    for (const textio::Question* q : sections::questions_of(s)) {
      if (q->key != key) continue;
      const Shape shape = shape_of(*q);
      if (shape.kind == Shape::Kind::none || shape.count == 0 ||
          (found.question != nullptr && found.shape != shape)) {
        others = true;
        continue;
      }
      if (found.question == nullptr) found = FixedShape{q, sections::name(s), shape};
    }
  return others ? FixedShape{} : found;
}

/// A setting of a question whose description fixes its answer's shape,
/// read once as the wizard reads it, before any walk: its values, or the
/// message of an answer it cannot take (status 2).
int fixed_shape(const Setting& s, textio::TypedAnswer& a, std::string& message) {
  const FixedShape f = fixed_shape_question(s.key);
  if (f.question == nullptr) return 0;
  const std::string line = s.value + "\n";
  textio::Input in(line, line.size(), nullptr);
  in.keep_dropped = true;
  std::int32_t narrow = 0;
  std::int64_t wide = 0;
  std::vector<double> reals(f.shape.kind == Shape::Kind::reals ? f.shape.count : 0);
  std::vector<textio::Target> targets;
  switch (f.shape.kind) {
    case Shape::Kind::int32: targets.push_back(textio::target(narrow)); break;
    case Shape::Kind::int64: targets.push_back(textio::target(wide)); break;
    case Shape::Kind::reals:
      for (double& x : reals) targets.push_back(textio::target(x));
      break;
    case Shape::Kind::none: return 0;
  }
  const std::string named_set = "\"" + textio::listing(*f.question) + "\" (key " + s.key +
                                ", section " + std::string(f.section) + ")";
  try {
    textio::read_answer(in, targets);
  } catch (const textio::Stop& stop) {
    const std::string why = stop.cause == textio::Cause::end_of_input
                                ? "it holds fewer values than the question takes"
                                : stop.message;
    message = std::string(kProgram) + ": " + named_set + " cannot take the answer " + s.value +
              " (given by --set " + s.key + "): " + why;
    return 2;
  }
  switch (textio::untaken(in, targets, nullptr)) {
    case textio::Untaken::left_over:
      message = std::string(kProgram) + ": " + named_set + " refuses the answer " + s.value +
                " (given by --set " + s.key + "): text is left over after the values it takes";
      return 2;
    case textio::Untaken::no:
    case textio::Untaken::name_cut:
    case textio::Untaken::not_allowed:
      break;
  }
  if (f.shape.kind == Shape::Kind::reals)
    a.value = std::move(reals);
  else
    a.value = f.shape.kind == Shape::Kind::int64 ? wide : std::int64_t{narrow};
  return 0;
}

/// Reads file into r's table in one walk, the settings in their place. With
/// unheld, a regular file is read where it stands and its long lists are
/// kept as their places; with how's record_form, taken unchecked.
int prepare(std::string_view file, std::vector<Setting>& settings, Revision& r,
            std::string& message, RevisedFile& stored, Replayed how = {}, bool unheld = false) {
  const auto cannot_read = [&](int error) {
    message =
        std::string(kProgram) + ": cannot read " + std::string(file) + ": " + std::strerror(error);
    return 2;
  };
  /// A setting of a fixed shape is read before the file is: a value the
  /// question cannot take costs no reading of a long file.
  std::map<std::string, textio::TypedAnswer> fixed;
  for (const Setting& s : settings) {
    if (all_digits(s.key)) continue;
    textio::TypedAnswer a{s.value, {textio::Origin::Kind::set, 0}};
    if (const int status = fixed_shape(s, a, message); status != 0) return status;
    fixed.emplace(s.key, std::move(a));
  }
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
  TableReading g;
  g.keep_places = unheld;
  Reading reading;
  if (stored.fd >= 0) {
    textio::LineReader lines(stored.fd);
    reading = read_answers(lines, file, g, how);
    if (lines.error() != 0) return cannot_read(lines.error());
  } else {
    reading = read_answers(stored.bytes, file, g, how);
  }
  if (reading.outcome == Reading::Outcome::invalid) {
    message = how.exact_reals ? std::string(file) + ":" + std::to_string(reading.invalid.line) +
                                    ": " + reading.invalid.message
                              : stored.strict_fault(file);
    return 2;
  }
  g.fill(r.table, file);
  if (const textio::TypedAnswer* a = r.table.find(sections::kErrsFileName, 0))
    r.results = textio::answer_text(*a) + "\n";
  for (Setting& s : settings) {
    if (!all_digits(s.key)) continue;
    const std::string given = s.key;
    if (!key_of_line(g, s, message)) return 2;
    /// Named once by its line and once by its key, one answer is given twice.
    for (const Setting& t : settings) {
      if (&t == &s || t.key != s.key) continue;
      message = std::string(kProgram) + ": --set " + given + "=" + s.value + " and --set " + t.key +
                "=" + t.value + " both answer " + s.key + "; give one";
      return 2;
    }
  }
  /// Settings that change no answer but the new file's name make the run
  /// the file's own: a count it leaves free stays its answer whatever
  /// lists follow.
  bool changes = false;
  for (const Setting& s : settings) {
    bool same = false;
    if (s.key != sections::kSaveFile.key)
      for (const auto& e : r.table.entries())
        if (!e.answer.empty() && e.key == s.key) same = textio::answer_text(e.answer) == s.value;
    changes = changes || (s.key != sections::kSaveFile.key && !same);
    textio::TypedAnswer a{s.value, {textio::Origin::Kind::set, 0}};
    if (const auto it = fixed.find(s.key); it != fixed.end()) {
      a = std::move(it->second);
    } else if (const int status = fixed_shape(s, a, message); status != 0) {
      return status;  // named by its line
    }
    r.settings[s.key] = std::move(a);
    r.typed[s.key] = s.value;
  }
  if (!changes)
    for (const auto& e : r.table.entries())
      if (e.answer.origin.kind == textio::Origin::Kind::free)
        if (textio::TypedAnswer* a = r.table.find(*e.question, e.index))
          a->origin.kind = textio::Origin::Kind::implied;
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

/// How a revision's walk runs and what it watches of the bytes written.
struct WalkHow {
  /// How the options file is written: beside the file named, to take its
  /// place once the walk is known good; a trial writes nothing.
  const Writing* writing = nullptr;
  /// Receive the name written and, when another options file stood there,
  /// what it was.
  std::string* written = nullptr;
  std::string* replaced = nullptr;
  /// Receives the likely slips of the file written, as --check words them.
  std::string* warnings = nullptr;
  /// What watches the bytes the walk writes.
  std::span<textio::ByteWatch* const> watching;
  /// Called once the run is known good, before its file takes its place:
  /// a status other than 0 (and its message) ends it there.
  std::function<int(std::string&)> before_keep;
};

/// The message for questions without an answer: one names its question
/// and the --set that answers it; more each have a line, with a word that
/// the later ones were found past stand-ins for the earlier.
std::string missing_message(const std::vector<textio::Asked>& missing, bool complete) {
  const auto one = [](const textio::Asked& a) {
    return named(a.question, a.index, a.section) + "; --set " + key_name(*a.question, a.index) +
           "=VALUE answers it";
  };
  if (missing.size() == 1 && complete)
    return std::string(kProgram) + ": no answer to " + one(missing[0]);
  std::string m = std::string(kProgram) + ": no answer to " + std::to_string(missing.size()) +
                  (missing.size() == 1 ? " question" : " questions") + ":\n";
  for (const textio::Asked& a : missing) m += "  " + one(a) + "\n";
  if (!complete) m += "  and perhaps more after the last: no stand-in answer to it was taken\n";
  if (missing.size() > 1)
    m += "each after the first was found past a stand-in answer to those before it (the smallest "
         "value allowed, a count of one, an empty name): the answers given may change which are "
         "asked";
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

/// The revision's walk over the table, the settings in place (nothing
/// written for a trial): 0 when every question has an answer it takes and
/// every setting is asked; else the message, and 1 for questions without
/// an answer, 2 for the rest. asked: the questions asked, with the answer
/// each took (in r).
using AskedAnswers = std::vector<std::pair<textio::Asked, const textio::TypedAnswer*>>;
int walk_table(const Revision& r, const std::vector<Setting>& settings, std::string_view file,
               const WalkHow& how, AskedAnswers* asked, std::string& message) {
  std::string shown, diagnostic;
  textio::Dialogue io(std::string_view{}, 1, textio::Sink{-1, &shown});
  for (textio::ByteWatch* w : how.watching) io.file.watch(*w);
  WarningFile records(io.file);
  io.records = &records;
  textio::TableAnswers table(io, r.table, r.settings);
  io.source = &table;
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
    if (const auto it = r.typed.find(key_name(*q, index)); it != r.typed.end()) return it->second;
    const textio::TypedAnswer* a = r.table.find(*q, index);
    return a != nullptr ? textio::answer_text(*a) : std::string();
  };
  const auto where_set = [&](const textio::Question* q, std::int32_t index) {
    const std::string k = q != nullptr ? key_name(*q, index) : "";
    return is_set(settings, k) ? " (given by --set " + k + ")"
                               : std::string(" (from ") + std::string(file) + ")";
  };
  const BesideFile beside;
  const Writing& writing = how.writing != nullptr ? *how.writing : beside;
  /// Past a question without an answer the walk only looks for the rest:
  /// what ends it then leaves more perhaps unfound.
  bool complete = true;
  try {
    run(io, textio::Sink{-1, &diagnostic}, RunOptions{.writing = &writing, .stopped = &stopped});
    if (!stopped) table.check_last();
  } catch (const textio::StandInsRefused&) {
    complete = false;
  } catch (const textio::Refused& refused) {
    if (table.missing().empty()) {
      message = std::string(kProgram) + ": " +
                named(refused.question, refused.index, table.last().section) +
                " refuses the answer " + value_of(refused.question, refused.index) +
                where_set(refused.question, refused.index) + ": " + refused.error;
      return 2;
    }
    complete = false;
  }
  if (!table.missing().empty()) {
    message = missing_message(table.missing(), complete && !stopped);
    return 1;
  }
  if (stopped && stopped->cause != textio::Cause::bad_answer &&
      stopped->cause != textio::Cause::end_of_input) {
    message = std::string(kProgram) + ": " + stopped->message;
    return 2;
  }
  if (stopped) {
    const textio::Asked& at = table.last();
    const std::string why = stopped->cause == textio::Cause::end_of_input
                                ? "it holds fewer values than the question takes"
                                : stopped->message;
    message = std::string(kProgram) + ": " + named(at.question, at.index, at.section) +
              " cannot take the answer " + value_of(at.question, at.index) +
              where_set(at.question, at.index) + ": " + why;
    return 2;
  }
  for (const Setting& s : settings) {
    if (table.settings_used().contains(s.key)) continue;
    message = std::string(kProgram) + ": --set " + s.key +
              ": the run asks no question of that key; the closest it asks: " +
              closest_keys(s.key, table.asked());
    return 2;
  }
  if (asked != nullptr)
    for (std::size_t i = 0; i < table.asked().size(); ++i)
      asked->emplace_back(table.asked()[i], table.taken()[i]);
  if (how.before_keep)
    if (const int status = how.before_keep(message); status != 0) return status;
  if (&writing == &beside) {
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
    said += std::string(kProgram) + ": " + shown + " replaced the file of that name: " + replaced +
            "\n";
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
  Revision r;
  {
    RevisedFile stored;
    if (const int status = prepare(file, settings, r, message, stored); status != 0) return status;
    /// The answers hold no place in the file: nothing of it is read again.
  }
  AskedAnswers asked;
  const DiscardedFile trial{std::string(file)};
  if (const int status = walk_table(r, settings, file, WalkHow{.writing = &trial}, &asked, message);
      status != 0)
    return status;
  for (const auto& [a, answer] : asked) {
    if (const auto it = r.typed.find(key_name(*a.question, a.index)); it != r.typed.end())
      stream += it->second;
    else if (answer != nullptr)
      stream += textio::answer_text(*answer);
    if (labels) stream += label_of(a);
    stream += '\n';
  }
  return 0;
}

int revise_file(std::string_view file, std::vector<Setting> settings, textio::Sink out,
                textio::Sink diagnostics) {
  Revision r;
  std::string message;
  /// The lists' numbers are not read back: each list is kept as its
  /// record's place and read from there into its array as the run asks it.
  /// The revision compares what it writes with the file where it stands,
  /// and only when they differ is the file read again with every check.
  RevisedFile stored;
  std::vector<textio::LineReader::Place> lists;
  int status =
      prepare(file, settings, r, message, stored,
              Replayed{.record_form = true, .exact_reals = false, .unchecked = &lists}, true);
  const textio::LineReader::Place whole = stored.whole();
  std::string written, replaced, warnings;
  AskedAnswers asked;
  if (status == 0) {
    /// Whether the walk writes the file again as it was, and each list
    /// in the digits it had.
    textio::SameAsPlace same(whole);
    textio::ListsWrittenAgain found(lists);
    textio::ByteWatch* const watching[] = {&same, &found};
    WalkHow how{.written = &written,
                .replaced = &replaced,
                .warnings = &warnings,
                .watching = watching};
    /// The file read again with every check, once at most: its numbers
    /// were taken unchecked, and the message of a faulty line is its own.
    std::optional<std::string> fault;
    const auto fault_once = [&]() -> const std::string& {
      if (!fault) fault = stored.strict_fault(file);
      return *fault;
    };
    how.before_keep = [&](std::string& message_) {
      /// Each list written again in the wizard's digits was in its form.
      if (!same.same() && !found.all_found() && !fault_once().empty()) {
        message_ = fault_once();
        return 2;
      }
      return 0;
    };
    status = walk_table(r, settings, file, how, &asked, message);
    /// A question without an answer is no fault of the file's numbers.
    if (status == 2 && !fault_once().empty()) message = fault_once();
  }
  if (status != 0) {
    textio::write_all(diagnostics, message + "; nothing was written\n");
    return 2;
  }
  textio::write_all(out, message + ": " + std::to_string(asked.size()) + " answers, " +
                             std::to_string(settings.size()) + " of them set.\n");
  std::string results;
  for (const auto& [a, answer] : asked)
    if (a.question == &sections::kErrsFileName && answer != nullptr)
      results = textio::answer_text(*answer) + "\n";
  textio::write_all(diagnostics,
                    after_writing(file, written, replaced, r.results, results, warnings));
  return 0;
}

int revise_at_terminal(std::string_view file, textio::Dialogue& io, textio::ConsoleAnswers& console,
                       textio::Sink diagnostics) {
  Revision r;
  std::string message;
  std::vector<Setting> none;
  {
    RevisedFile stored;
    if (const int status = prepare(file, none, r, message, stored); status != 0) {
      textio::write_all(diagnostics, message + "; nothing was written\n");
      return status;
    }
  }
  console.prefill_from(&r.table);
  const BesideFile beside;
  const int status =
      run(io, diagnostics, RunOptions{.writing = &beside, .revised = std::string(file)});
  console.prefill_from(nullptr);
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
