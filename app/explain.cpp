#include "app/explain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "app/explain_diff.h"
#include "app/explain_json.h"
#include "app/held_output.h"
#include "app/keyed.h"
#include "app/labelled_answers.h"
#include "app/revise.h"
#include "sections/flow.h"
#include "sections/run_questions.h"
#include "textio/answer_text.h"
#include "textio/stop.h"

#ifndef TRISHEAR_OPTIONS_VERSION
#define TRISHEAR_OPTIONS_VERSION "0.0.0"
#endif

namespace app {

namespace {

using sections::Answers;
using sections::Entry;
using sections::Listener;
using textio::Record;
using textio::Sink;

constexpr std::string_view kProgram = "trishear-options-explain";

// -- text for people -------------------------------------------------------------

/// Buffered output to a sink.
class Out {
 public:
  explicit Out(Sink sink) : sink_(sink) {}
  ~Out() { flush(); }
  Out(const Out&) = delete;
  Out& operator=(const Out&) = delete;
  void put(std::string_view s) {
    buf_.append(s);
    if (buf_.size() >= 64 * 1024) flush();
  }
  void flush() {
    if (!buf_.empty() && !textio::write_all(sink_, buf_)) failed_ = true;
    buf_.clear();
  }
  bool failed() {
    flush();
    return failed_;
  }

 private:
  Sink sink_;
  std::string buf_;
  bool failed_ = false;
};

/// A name as typed: control bytes shown as \xNN, in quotes when it has any
/// or begins with a blank, so that what is shown is seen to be the name.
std::string name_text(std::string_view n) {
  const std::string s = textio::escaped(n, textio::Escape::name);
  if (s.empty() || s.front() == ' ' || s != n) return "'" + s + "'";
  return s;
}

/// A question cut to a line's worth, at a blank.
std::string shortened(std::string_view q) {
  while (!q.empty() && q.back() == ' ') q.remove_suffix(1);
  constexpr std::size_t kLongest = 72;
  if (q.size() <= kLongest) return std::string(q);
  std::size_t cut = q.rfind(' ', kLongest - 3);
  if (cut == std::string_view::npos || cut < kLongest / 2) cut = kLongest - 3;
  return std::string(q.substr(0, cut)) + "...";
}

template <class T, class Show>
std::string list_text(std::span<const T> values, Show show) {
  constexpr std::size_t kShown = 8;
  if (values.empty()) return "no values";
  std::string s = std::to_string(values.size()) + (values.size() == 1 ? " value: " : " values: ");
  for (std::size_t i = 0; i < values.size() && i < kShown; ++i) {
    if (i > 0) s += ", ";
    s += show(values[i]);
  }
  if (values.size() > kShown) s += ", ...";
  return s;
}

std::string value_text(const Entry& e) {
  /// Several named values, each with its name.
  if (e.asked != nullptr && (e.kind == Record::real || e.kind == Record::real_list)) {
    std::string labelled = textio::parts_text(e.asked->parts, e.reals);
    if (!labelled.empty()) return labelled;
  }
  switch (e.kind) {
    case Record::key: return std::string(e.question);
    case Record::int32:
    case Record::int64: return e.reading.empty() ? std::to_string(e.integer) : e.reading;
    case Record::real: {
      std::string s;
      for (const double v : e.reals) s += (s.empty() ? "" : ", ") + textio::real_answer(v);
      return s;
    }
    case Record::real_list: return list_text(e.reals, textio::real_answer);
    case Record::int_list: {
      std::string s = list_text(e.ints, [](std::int32_t v) { return std::to_string(v); });
      return e.reading.empty() ? s : s + " (" + e.reading + ")";
    }
    case Record::name: return name_text(e.name.trimmed());
    case Record::empty: return std::string(e.question);
  }
  return {};
}

std::string line_number(std::size_t n) {
  std::string s = std::to_string(n);
  return std::string(s.size() < 6 ? 6 - s.size() : 0, ' ') + s;
}

/// "FILE:LINE: note: ..." for a named file that is not there now.
std::string missing_note(std::string_view name, const Entry& e) {
  return std::string(name) + ":" + std::to_string(e.line) + ": note: " +
         name_text(e.name.trimmed()) + " does not exist here; the wizard would refuse it\n";
}

/// "FILE:LINE: warning: ..." for each likely slip a record shows.
std::string warning_lines(std::string_view name, const Entry& e) {
  std::string s;
  for (const std::string& w : e.warnings)
    s += std::string(name) + ":" + std::to_string(e.line) + ": warning: " + w + "\n";
  return s;
}

/// The questions that read the held answer lines, in order: a walk of the
/// dialogue over them, from memory or from the temporary file.
std::vector<textio::Asked> held_questions(HeldOutput& held) {
  std::string shown;
  if (const int fd = held.rewound_descriptor(); fd >= 0) {
    textio::Dialogue walk(fd, Sink{-1, &shown});
    return questions_over(walk);
  }
  const std::string_view text = held.in_memory();
  textio::Dialogue walk(text, text.size() + 1, Sink{-1, &shown});
  return questions_over(walk);
}

/// One line a record, a header when the section changes; at the end, the
/// questions whose answers write no record of their own, so that every
/// question's key is shown.
class Listing : public Listener {
 public:
  Listing(Out& out, HeldOutput& answers) : out_(out), answers_(answers) {}
  void answers(std::string_view text) override { answers_.write(text); }
  /// The answers that wrote no record, each with its question and key; the
  /// first answer is the options file's name, shown as given.
  void unwritten(std::string_view file_name);
  void record(const Entry& e) override {
    if (!e.key.empty()) keys_.insert(key_name(e.key, e.index));
    if (e.section != section_) {
      section_ = e.section;
      out_.put("-- " + std::string(section_) + "\n");
    }
    /// "key" stands for the --set key alone: a key record is a keyword.
    std::string what;
    if (e.kind == Record::key) {
      what = "keyword " + std::string(e.keyword) + ":";
    } else if (e.kind == Record::empty) {
      what = "empty line";
    } else if (e.kind == Record::int32 && e.asked != nullptr && !e.asked->written_again.empty()) {
      what = e.asked->written_again;
    } else if (e.asked != nullptr && !e.asked->subject.empty() &&
               e.question == textio::listing(*e.asked)) {
      what = shortened(textio::listing_with_subject(*e.asked));
    } else {
      what = shortened(e.question);
    }
    std::string s = line_number(e.line) + "  " + textio::answered(what, value_text(e));
    if (e.file_missing) s += "  -- does not exist here";
    /// The question's key as --set and --diff name it (in a loop with its
    /// place); the field when no described question wrote the record.
    if (!e.key.empty()) {
      s += "   [" + key_name(e.key, e.index) + "]";
    } else if (!e.field.empty()) {
      s += "   [" + std::string(e.field) + "]";
    }
    s += "\n";
    if (!e.derived.empty()) {
      s += "        derived:";
      bool first = true;
      for (const auto& [means, value] : e.derived) {
        s += (first ? " " : "; ") + textio::derived_text(*means, value);
        first = false;
      }
      s += "\n";
    }
    for (const std::string& w : e.warnings) s += "        warning: " + w + "\n";
    out_.put(s);
  }

 private:
  Out& out_;
  HeldOutput& answers_;
  std::string_view section_;
  std::set<std::string> keys_;  ///< the keys of the records listed
};

void Listing::unwritten(std::string_view file_name) {
  const std::vector<textio::Asked> asked = held_questions(answers_);
  std::vector<bool> shown(asked.size());
  bool any = false;
  for (std::size_t i = 0; i < asked.size(); ++i) {
    shown[i] = keys_.count(key_name(*asked[i].question, asked[i].index)) == 0;
    any = any || shown[i];
  }
  if (!any) return;
  out_.put("-- answers that write no record\n");
  std::size_t line = 0;
  std::string text;
  const auto put_line = [&] {
    const textio::Asked& q = asked[line];
    std::string s = "     -  " + textio::answered(shortened(textio::listing_with_subject(*q.question)),
                                                 line == 0 ? name_text(file_name) : text);
    s += "   [" + key_name(*q.question, q.index) + "]\n";
    out_.put(s);
  };
  answers_.send([&](std::string_view piece) {
    while (!piece.empty() && line < asked.size()) {
      const std::size_t end = piece.find('\n');
      if (shown[line]) text.append(piece.substr(0, end));
      if (end == std::string_view::npos) break;
      if (shown[line]) put_line();
      text.clear();
      ++line;
      piece.remove_prefix(end + 1);
    }
    return true;
  });
}

/// Checking and answers: no listing, only notes on missing files and
/// warnings of likely slips, in line order.
class Notes : public Listener {
 public:
  Notes(std::string_view name, HeldOutput* answers) : name_(name), answers_(answers) {}
  void record(const Entry& e) override {
    if (e.file_missing) notes_ += missing_note(name_, e);
    notes_ += warning_lines(name_, e);
  }
  void answers(std::string_view text) override {
    if (answers_ != nullptr) answers_->write(text);
  }
  const std::string& notes() const { return notes_; }

 private:
  std::string_view name_;
  HeldOutput* answers_;
  std::string notes_;
};

/// The held answers with their labels: the questions come from a walk of
/// the dialogue over them, read from memory or from the temporary file, so
/// memory stays bounded as it does for the bare answers.
bool send_labelled(HeldOutput& held, const Sink& out) {
  const std::vector<textio::Asked> asked = held_questions(held);
  LabelledCopy copy(asked, [&out](std::string_view s) { return textio::write_all(out, s); });
  const bool sent = held.send([&copy](std::string_view s) { return copy.add(s); });
  return copy.finish() && sent;
}

int status_of(const Reading& r) { return r.outcome == Reading::Outcome::complete ? 0 : 1; }

bool say(const Sink& sink, std::string_view text) { return textio::write_all(sink, text); }

constexpr std::string_view kUsage =
    "usage: trishear-options-explain [--check | --json] FILE\n"
    "       trishear-options-explain --answers [--set KEY=VALUE]... FILE\n"
    "       trishear-options-explain --diff FILE1 FILE2\n"
    "       trishear-options-explain --help | --version\n";

constexpr std::string_view kHelp =
    "Reads an options file of trishear-options back with the wizard's own rules.\n"
    "\n"
    "  FILE            list every line: its section, the question it answers,\n"
    "                  its value as a person reads it; a summary line at the end\n"
    "  --check FILE    check FILE only: the summary line, or the faulty line\n"
    "  --answers FILE  print the answers that make the wizard write FILE again,\n"
    "                  one a line, each followed by its question's key and\n"
    "                  wording, which the wizard skips:\n"
    "                    6 ! faulttype: Choose Fault Type\n"
    "                  to go on with a stopped run, the wizard replays them\n"
    "                  itself: trishear-options --continue FILE\n"
    "  --set KEY=VALUE with --answers, repeatable: the answers of the run that\n"
    "                  trishear-options --from FILE --set KEY=VALUE makes, with\n"
    "                  VALUE as the answer to the question of key KEY\n"
    "                  (\"key.N\" in a loop), e.g. --set faulttype=3\n"
    "  --diff FILE1 FILE2\n"
    "                  the two files' answers question by question: each changed\n"
    "                  answer, each answer only one file has, with key, question,\n"
    "                  values and line numbers; nothing when they are the same\n"
    "  --json FILE     the listing as one JSON document\n"
    "  --help          this text\n"
    "  --version       the version\n"
    "\n"
    "A FILE whose name begins with '-' follows \"--\":\n"
    "  trishear-options-explain --check -- -opts.txt\n"
    "A line the wizard cannot have written is reported on standard error as\n"
    "FILE:LINE: what the wizard writes there, and what stands there.\n"
    "A value the wizard takes but that is likely a slip (a data file that is a\n"
    "folder, a minimum above its maximum, an uncertainty of 0, ...) is warned of\n"
    "as FILE:LINE: warning: TEXT with --check and --answers, under its line in\n"
    "the listing; warnings leave the exit status as it is.\n"
    "Exit status: 0 a complete file (--diff: the same answers); 1 a faulty\n"
    "file or one that ends early (--diff: answers that differ; --set: a question\n"
    "FILE has no answer for); 2 a file that cannot be read, a refused --set,\n"
    "or a wrong command line.\n";

/// Whether name can be given to the wizard as the options file's name; else
/// says why not on err.
bool answerable_name(std::string_view name, const Sink& err) {
  // The wizard reads its first answer as a name of at most 50 characters
  // and the line end inside a quoted name drops out; trailing blanks it
  // drops too, which would name another file.
  if (name.size() > textio::kNameLength) {
    say(err, std::string(kProgram) + ": " + std::string(name) +
                 ": longer than the 50 characters the wizard takes for a file name; run "
                 "--answers from the file's folder and give its name alone\n");
    return false;
  }
  if (name.find('\n') != std::string_view::npos || name.find('\r') != std::string_view::npos ||
      (!name.empty() && name.back() == ' ')) {
    say(err, std::string(kProgram) + ": " + std::string(name) +
                 ": a name the wizard cannot be given as an answer; rename the file\n");
    return false;
  }
  return true;
}

/// --answers --set: the labelled answers of the revision the wizard's
/// --from FILE --set ... makes, or the message of why there are none.
int revised_answers(std::string_view file, const std::vector<Setting>& settings, const Sink& out,
                    const Sink& err) {
  if (!answerable_name(file, err)) return 2;
  std::string stream, message;
  int status = 2;
  try {
    status = revised_stream(file, settings, true, stream, message);
  } catch (const std::bad_alloc&) {
    message = std::string(kProgram) + ": not enough memory for the answers of " + std::string(file);
  }
  if (status != 0) {
    say(err, message + "\n");
    return status;
  }
  if (!say(out, stream)) {
    say(err, std::string(kProgram) + ": cannot write the output\n");
    return 2;
  }
  return 0;
}

/// " (SUBJECT)" after the quoted prompt of the question asked next, where
/// the prompt does not say what it is about.
std::string subject_of(const sections::Ended& e) {
  if (e.asked == nullptr || e.asked->subject.empty()) return {};
  return " (" + std::string(e.asked->subject) + ")";
}

}  // namespace

std::string summary_of(const Reading& r) {
  switch (r.outcome) {
    case Reading::Outcome::complete:
      return "complete: " + std::to_string(r.lines) + " lines, the whole options file of a run\n";
    case Reading::Outcome::ended:
      return (r.lines == 0 ? std::string("ends early: the file is empty")
                           : "ends early after line " + std::to_string(r.lines)) +
             "; the wizard asks next, in section " + std::string(r.ended.section) + ": \"" +
             shortened(r.ended.question) + "\"" + subject_of(r.ended) + "\n";
    case Reading::Outcome::invalid:
      return "not as the wizard writes it from line " + std::to_string(r.invalid.line) + " on\n";
  }
  return {};
}

int explain(textio::LineReader& lines, std::string_view name, Mode mode, Sink out, Sink err) {
  const std::string where = std::string(name) + ":";
  if (mode == Mode::answers && !answerable_name(name, err)) return 2;

  Answers a;
  /// The options file itself, which the results file must not name.
  if (name.size() <= textio::kNameLength) a.save_file = textio::Name(name);
  Reading r;
  bool written = true;
  try {
    switch (mode) {
      case Mode::list: {
        Out o(out);
        HeldOutput answers;
        /// The walk that names the answers reads a name first; the file's
        /// own is shown as given.
        answers.write("'options.txt'\n");
        Listing listing(o, answers);
        r = read_back(a, lines, listing, true, Replayed{.record_form = true});
        if (lines.error() != 0) break;
        if (r.outcome != Reading::Outcome::invalid) {
          a = Answers{};
          listing.unwritten(name);
        }
        o.put(summary_of(r));
        written = !o.failed();
        break;
      }
      case Mode::check: {
        Notes notes(name, nullptr);
        r = read_back(a, lines, notes, false);
        if (lines.error() != 0) break;
        say(err, notes.notes());
        written = say(out, summary_of(r));
        break;
      }
      case Mode::answers: {
        HeldOutput answers;
        answers.write(textio::quoted_answer(name) + "\n");
        Notes notes(name, &answers);
        r = read_back(a, lines, notes, true);
        if (lines.error() != 0) break;
        say(err, notes.notes());
        // A faulty file gets no answers: none would write it again.
        // The values read back are not needed for the labels: their memory
        // goes before the walk takes its own.
        a = Answers{};
        if (r.outcome != Reading::Outcome::invalid) written = send_labelled(answers, out);
        if (r.outcome == Reading::Outcome::ended) say(err, where + " " + summary_of(r));
        break;
      }
      case Mode::json: {
        JsonDocument doc;
        r = read_back(a, lines, doc, false);
        if (lines.error() != 0) break;
        written = doc.send(r, name, out);
        break;
      }
    }
  } catch (const HoldFailed& f) {
    say(err, std::string(kProgram) + ": " + f.message + "\n");
    return 2;
  }
  if (lines.error() != 0) {
    say(err, std::string(kProgram) + ": cannot read " + std::string(name) + ": " +
                 std::strerror(lines.error()) + "\n");
    return 2;
  }
  if (r.outcome == Reading::Outcome::invalid)
    say(err, where + std::to_string(r.invalid.line) + ": " + r.invalid.message + "\n");
  if (!written) {
    say(err, std::string(kProgram) + ": cannot write the output\n");
    return 2;
  }
  return status_of(r);
}

int explain_main(int argc, const char* const* argv, Sink out, Sink err) {
  Mode mode = Mode::list;
  bool mode_given = false;
  bool diff = false;
  std::vector<Setting> settings;
  std::vector<const char*> files;
  bool options_end = false;
  const auto usage = [&](std::string_view why) {
    say(err, std::string(kProgram) + ": " + std::string(why) + "\n" + std::string(kUsage));
    return 2;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!options_end && arg == "--help") {
      say(out, std::string(kUsage) + "\n" + std::string(kHelp));
      return 0;
    }
    if (!options_end && arg == "--version") {
      say(out, std::string(kProgram) + " " + TRISHEAR_OPTIONS_VERSION + "\n");
      return 0;
    }
    if (!options_end && arg == "--") {
      options_end = true;
      continue;
    }
    if (!options_end && arg == "--set") {
      if (i + 1 >= argc) return usage("--set needs KEY=VALUE");
      const std::string_view value = argv[++i];
      if (const std::string why = add_setting(value, settings); !why.empty()) return usage(why);
      continue;
    }
    if (!options_end && arg.size() > 1 && arg[0] == '-') {
      Mode m = Mode::list;
      if (arg == "--check") {
        m = Mode::check;
      } else if (arg == "--answers") {
        m = Mode::answers;
      } else if (arg == "--json") {
        m = Mode::json;
      } else if (arg != "--diff") {
        return usage("unknown option " + std::string(arg));
      }
      if (mode_given || diff) return usage("one of --check, --answers, --json, --diff at most");
      if (arg == "--diff") {
        diff = true;
      } else {
        mode = m;
        mode_given = true;
      }
      continue;
    }
    files.push_back(argv[i]);
  }
  if (!settings.empty() && mode != Mode::answers) return usage("--set goes with --answers only");
  for (const char* f : files)
    if (*f == '\0') return usage("an empty FILE name");
  if (diff) {
    if (files.size() != 2) return usage("--diff takes two FILEs");
    try {
      return diff_files(files[0], files[1], out, err);
    } catch (const std::bad_alloc&) {
      say(err, std::string(kProgram) + ": not enough memory to compare " + files[0] + " and " +
                   files[1] + "\n");
      return 2;
    }
  }
  if (files.empty()) return usage("no FILE given");
  if (files.size() > 1) return usage("one FILE only");
  const char* file = files.front();
  if (!settings.empty()) return revised_answers(file, settings, out, err);

  const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    say(err, std::string(kProgram) + ": cannot open " + file + ": " + std::strerror(errno) + "\n");
    return 2;
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) ||
      !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
    const bool folder = S_ISDIR(st.st_mode);
    ::close(fd);
    say(err, std::string(kProgram) + ": " + file +
                 (folder ? " is a folder, not an options file\n" : " is not a file\n"));
    return 2;
  }
  int status = 2;
  try {
    textio::LineReader lines(fd);
    status = explain(lines, file, mode, out, err);
  } catch (const std::bad_alloc&) {
    say(err, std::string(kProgram) + ": not enough memory to read " + file + "\n");
  } catch (const textio::Stop&) {
    say(err, std::string(kProgram) + ": not enough memory to read " + file + "\n");
  }
  ::close(fd);
  return status;
}

}  // namespace app
