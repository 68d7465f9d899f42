#include "explainer/explain.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/labelled_answers.h"
#include "explainer/held_output.h"
#include "explainer/json.h"
#include "explainer/listing.h"
#include "explainer/reading_summary.h"
#include "text/answer_text.h"
#include "text/name.h"

namespace app {

namespace {

using sections::Answers;
using sections::Entry;
using sections::Listener;
using textio::Sink;

constexpr std::string_view kProgram = "trishear-options-explain";

/// "FILE:LINE: note: ..." for a named file that is not there now.
std::string missing_note(std::string_view name, const Entry& e) {
  return std::string(name) + ":" + std::to_string(e.line) +
         ": note: " + name_text(e.name.trimmed()) +
         " does not exist here; the wizard would refuse it\n";
}

/// "FILE:LINE: warning: ..." for each likely slip a record shows.
std::string warning_lines(std::string_view name, const Entry& e) {
  std::string s;
  for (const std::string& w : e.warnings)
    s += std::string(name) + ":" + std::to_string(e.line) + ": warning: " + w + "\n";
  return s;
}

/// An answer line of a long list, held apart from the other answers: the
/// line of the answers it goes in (empty there), its bytes in the values.
struct Spliced {
  std::size_t line;
  std::size_t from;
  std::size_t to;
};

/// Checking and answers: no listing, only notes on missing files and
/// warnings of likely slips, in line order. For answers, a list of reals
/// is answered with the shortest texts its reading made (held apart, as
/// the values come before the list's answer line may be given).
class NotesAndWarnings : public Listener, textio::ShownValues {
 public:
  NotesAndWarnings(std::string_view name, HeldOutput* answers) : name_(name), answers_(answers) {}
  void record(const Entry& e) override {
    if (e.file_missing) notes_ += missing_note(name_, e);
    notes_ += warning_lines(name_, e);
  }
  void answers(std::string_view text) override {
    if (answers_ != nullptr) answers_->write(text);
  }
  void answer_key(std::size_t line, const textio::Question& q, std::int32_t index) override {
    keys_.name(line, q, index);
  }
  textio::ShownValues* shown_values(std::size_t) override {
    if (answers_ == nullptr) return nullptr;
    put_piece();
    list_from_ = values_.size();
    first_ = true;
    return this;
  }
  void value(double, std::string_view text) override {
    room(text.size() + 1);
    if (!first_) piece_[used_++] = ' ';
    first_ = false;
    text.copy(piece_.data() + used_, text.size());
    used_ += text.size();
  }
  bool shown_answer(std::size_t line) override {
    put_piece();
    spliced_.push_back(Spliced{line + 1, list_from_, values_.size()});  // the name is line 0
    return true;
  }
  const std::string& notes() const { return notes_; }
  const std::vector<textio::Asked>& asked() const { return keys_.asked; }
  const std::vector<Spliced>& spliced() const { return spliced_; }
  HeldOutput& values() { return values_; }

 private:
  void put_piece() {
    values_.write(std::string_view(piece_).substr(0, used_));
    used_ = 0;
  }
  void room(std::size_t n) {
    if (!grow_piece(piece_, used_, n)) put_piece();
  }

  std::string_view name_;
  HeldOutput* answers_;
  std::string notes_;
  AnswerKeys keys_;
  HeldOutput values_;
  std::string piece_;  ///< values not yet in values_
  std::size_t used_ = 0;
  std::size_t list_from_ = 0;
  bool first_ = true;
  std::vector<Spliced> spliced_;
};

/// The held answers with their labels, the questions as the reading named
/// them, each list held apart in its line; read from memory or from the
/// temporary files, so memory stays bounded as it does for the bare answers.
bool send_labelled(HeldOutput& held, NotesAndWarnings& notes, const Sink& out) {
  LabelledCopy copy(notes.asked(), [&out](std::string_view s) { return textio::write_all(out, s); });
  const auto add = [&copy](std::string_view s) { return copy.add_unbroken(s); };
  const std::vector<Spliced>& spliced = notes.spliced();
  auto next = spliced.begin();
  std::size_t line = 0;  // the line the next byte is in
  const bool sent = held.send([&](std::string_view s) {
    std::size_t done = 0;  // bytes of s passed on
    std::size_t at = 0;    // bytes of s whose lines are counted (while lists remain)
    while (next != spliced.end()) {
      if (line == next->line) {
        // At the start of the list's (empty) line: its values first.
        if (!copy.add(s.substr(done, at - done))) return false;
        done = at;
        if (next->to > next->from &&
            (!copy.before_unbroken() ||
             !notes.values().send(next->from, next->to, direct_fd(out), add)))
          return false;
        ++next;
        continue;
      }
      const std::size_t end = s.find('\n', at);
      if (end == std::string_view::npos) break;
      at = end + 1;
      ++line;
    }
    return copy.add(s.substr(done));
  });
  return copy.finish() && sent;
}

int status_of(const Reading& r) { return r.outcome == Reading::Outcome::complete ? 0 : 1; }

bool say(const Sink& sink, std::string_view text) { return textio::write_all(sink, text); }

}  // namespace

bool answerable_name(std::string_view name, const textio::Sink& err) {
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
        BufferedOutput o(out);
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
        NotesAndWarnings notes(name, nullptr);
        r = read_back(a, lines, notes, false);
        if (lines.error() != 0) break;
        say(err, notes.notes());
        written = say(out, summary_of(r));
        break;
      }
      case Mode::answers: {
        HeldOutput answers;
        answers.write(textio::quoted_answer(name) + "\n");
        NotesAndWarnings notes(name, &answers);
        r = read_back(a, lines, notes, true);
        if (lines.error() != 0) break;
        say(err, notes.notes());
        // A faulty file gets no answers: none would write it again.
        // The values read back are not needed for the labels: their memory
        // goes before the walk takes its own.
        a = Answers{};
        if (r.outcome != Reading::Outcome::invalid)
          written = send_labelled(answers, notes, out);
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

}  // namespace app
