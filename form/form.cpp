#include "form/form.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "common/keyed.h"
#include "common/run.h"
#include "console/input.h"
#include "dialogue/dialogue.h"
#include "dialogue/exists.h"
#include "dialogue/question_lines.h"
#include "dialogue/record_sink.h"
#include "dialogue/stand_in.h"
#include "dialogue/tried_answers.h"
#include "form/folder.h"
#include "reader/forgiving.h"
#include "sections/flow.h"
#include "sections/run_questions.h"
#include "text/answer_text.h"
#include "text/stop.h"

namespace app {

namespace {

using textio::Target;

bool blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

/// Answers longer than this are read once per walk (see reading()), and
/// lists of more values than this are never copied whole by the walk: a
/// count costs only the values given.
constexpr std::size_t kReadOnce = 4096;

std::size_t values_in(std::span<const Target> targets) {
  std::size_t n = 0;
  for (const Target& t : targets) n += std::visit([](const auto& span) { return span.size(); }, t);
  return n;
}

/// Questions without an answer shown at most: past them the walk ends (a
/// loop counted by a huge answer would otherwise ask without end).
constexpr std::size_t kOpenShown = 100;

/// The walk ended at the open questions' bound.
struct Cut {};

/// An answer that ends before the values it takes.
struct TooFew {
  std::size_t given;
  std::size_t wanted;
};

/// The heading a section has on the form: the run's own name for it, but
/// for the closing records the file they name.
std::string heading(std::string_view section) {
  if (section == sections::name(sections::Section::closing)) return "results file";
  return std::string(section);
}

/// Whether every question before out[i] has its answer taken.
bool all_given_before(const std::vector<FormQuestion>& out, std::size_t i) {
  return std::all_of(
      out.begin(), out.begin() + static_cast<std::ptrdiff_t>(i),
      [](const FormQuestion& q) { return q.state == FormQuestion::State::answered; });
}

/// Gives each question its answer by key, and draws it from its
/// description as the walk asks it.
class FormFeed : public textio::AnswerFeed {
 public:
  FormFeed(const std::map<std::string, std::string>& given, textio::Dialogue& io,
           std::vector<FormQuestion>& out)
      : given_(given), io_(io), out_(out) {}

  const std::string* answer(const textio::Question& q, std::int32_t index) override {
    FormQuestion f;
    f.key = key_name(q, index);
    f.section = heading(io_.section);
    f.question = &q;
    if (q.said_default && q.said_default->holds) {
      f.preset = q.said_default->value;
    } else if (q.said_default) {
      f.default_denied = q.said_default->value;
    }
    stand_ins_ = 0;
    const auto g = given_.find(f.key);
    if (g == given_.end() || blank(g->second)) {
      if (++open_ > kOpenShown) throw Cut{};
      f.state = FormQuestion::State::missing;
      text_ = "/\n";
    } else {
      f.state = FormQuestion::State::answered;
      text_ = g->second;
      text_ += '\n';
    }
    out_.push_back(std::move(f));
    return &text_;
  }

  void reading(textio::Input& in, std::span<const Target> targets,
               const textio::Allowed* allowed) override {
    FormQuestion& f = out_.back();
    draw(f);
    f.takes = takes(targets);
    /// A list of menu numbers stays a list even when it counts one.
    const bool list = f.question->record == textio::Record::int_list;
    if (targets.size() == 1 && !list)
      if (const auto* v = std::get_if<std::span<std::int32_t>>(&targets[0]))
        f.single = v->size() == 1;
    if (targets.size() == 1)
      if (const auto* n = std::get_if<std::span<textio::Name>>(&targets[0]))
        f.name = n->size() == 1;
    if (f.name && f.state == FormQuestion::State::answered) {
      if (std::string quoted =
              name_answer(std::string_view(text_).substr(0, text_.size() - 1)) + "\n";
          quoted != text_) {
        text_ = std::move(quoted);
        in.replay_first(text_);
      }
    }
    if (f.state == FormQuestion::State::answered) {
      /// A long list taken whole keeps the values the check read, and the
      /// walk is handed a slash, which leaves them as they stand: a list of
      /// a million values is read once per walk, not twice.
      const bool keep = text_.size() > kReadOnce &&
                        std::none_of(targets.begin(), targets.end(), [](const Target& t) {
                          return std::holds_alternative<std::span<textio::Name>>(t);
                        });
      check(f, targets, allowed, keep);
      if (keep && f.state == FormQuestion::State::answered) {
        text_ = "/\n";
        in.replay_first(text_);
        return;
      }
    }
    if (f.state != FormQuestion::State::answered) {
      /// Passed with a stand-in, so the rest of its branch still shows:
      /// the next one each time the question refuses one.
      std::optional<std::string> s = textio::stand_in(targets, allowed, stand_ins_);
      if (!s) throw textio::Refused{f.question, io_.index, f.error};
      text_ = std::move(*s);
      in.replay_first(text_);
    }
  }

  /// A refusal the form's own check does not find (a section's test that
  /// weighs the answer against an earlier one): the question is asked
  /// again at once, with a stand-in.
  bool refused(const textio::Question& q, std::int32_t, std::string_view error) override {
    if (out_.empty() || out_.back().question != &q) return false;
    FormQuestion& f = out_.back();
    if (f.state == FormQuestion::State::answered) {
      f.state = FormQuestion::State::refused;
      f.error = std::string(error);
      stand_ins_ = 0;
    } else {
      ++stand_ins_;
    }
    return true;
  }

  /// Draws the last question at the walk's end, where its answer was never
  /// read (a list whose count waits for it): the walk still holds what it
  /// gave it.
  void draw_last() {
    if (out_.empty() || drawn_ == out_.size()) return;
    draw(out_.back());
  }

 private:
  /// The question's lines, numbered as the walk numbered it, and the menu
  /// items the walk offered.
  void draw(FormQuestion& f) {
    drawn_ = out_.size();
    textio::QuestionLines l = textio::question_lines(*f.question, io_.number_shown, io_.offered);
    f.lines = std::move(l.before);
    f.menu.clear();
    for (const textio::MenuItem& item : l.items) f.menu.emplace_back(item.value, item.words);
    f.menu_in_prompt = f.question->menu.in_prompt;
    f.after = std::move(l.after);
  }

  /// What the answer takes, in the form's words: every name it asks for
  /// is a file's.
  static std::string takes(std::span<const Target> targets) {
    if (targets.size() == 1)
      if (const auto* n = std::get_if<std::span<textio::Name>>(&targets[0]); n && n->size() == 1)
        return "a file name";
    return "takes " + textio::what_it_takes(targets);
  }

  /// Whether the answer is taken as given: read whole, nothing left over, no
  /// name cut, allowed, a named file there. Else the question is refused
  /// with the words a person at a terminal gets.
  void check(FormQuestion& f, std::span<const Target> targets, const textio::Allowed* allowed,
             bool keep) {
    /// A long list is read into where it stands and not put back: a copy
    /// would cost its count, not the values given. A refused one keeps the
    /// values read, which no question after it is asked by.
    const bool long_list = values_in(targets) > kReadOnce;
    std::optional<textio::HeldValues> held;
    if (!long_list) held.emplace(targets);
    textio::Input in(text_, text_.size(), nullptr);
    in.keep_dropped = true;
    /// A terminal would wait for another line; the form has only this one.
    in.on_wait = [](std::size_t given, std::size_t wanted) { throw TooFew{given, wanted}; };
    try {
      textio::read_answer(in, targets);
      f.why = textio::not_taken(in, targets);
      if (const textio::Untaken u = textio::untaken(in, targets, allowed);
          u != textio::Untaken::no) {
        f.state = FormQuestion::State::refused;
        f.error = u == textio::Untaken::left_over  ? "text is left over after the values it takes"
                  : u == textio::Untaken::name_cut ? "a name longer than a name keeps"
                                                   : std::string(f.question->error);
      }
      if (f.state == FormQuestion::State::answered && f.question == &sections::kSaveFile &&
          targets.size() == 1) {
        if (const auto* n = std::get_if<std::span<textio::Name>>(&targets[0]); n && n->size() == 1)
          if (const std::string out = leaves_folder((*n)[0].trimmed()); !out.empty()) {
            f.state = FormQuestion::State::refused;
            f.error = "the form writes only in its own folder";
            f.why = {"Not this name: " + out + "."};
          }
      }
      if (f.state == FormQuestion::State::answered &&
          f.question->kind == textio::Kind::existing_file && targets.size() == 1) {
        if (const auto* n = std::get_if<std::span<textio::Name>>(&targets[0]);
            n && n->size() == 1 && !textio::exists((*n)[0])) {
          f.state = FormQuestion::State::refused;
          f.error = std::string(f.question->error);
          f.why.push_back("No file of that name is in this folder.");
        }
      }
    } catch (const TooFew& few) {
      const std::size_t left = few.wanted - few.given;
      f.state = FormQuestion::State::refused;
      f.error = "too few values";
      f.why = {std::to_string(left) + (left == 1 ? " more value" : " more values") + " wanted: " +
               std::to_string(few.given) + " of " + std::to_string(few.wanted) + " given."};
    } catch (const textio::Stop& stop) {
      if (stop.cause != textio::Cause::bad_answer) throw;
      f.state = FormQuestion::State::refused;
      f.error = stop.message;
      f.why = {textio::unreadable(stop, targets)};
    }
    if (held && (!keep || f.state != FormQuestion::State::answered)) held->restore(targets);
  }

  const std::map<std::string, std::string>& given_;
  textio::Dialogue& io_;
  std::vector<FormQuestion>& out_;
  std::string text_;
  std::size_t drawn_ = 0;
  std::size_t open_ = 0;
  int stand_ins_ = 0;  ///< stand-ins the question being asked refused
};

/// Where the walk's records go: counted only, as the file would number
/// them. What it raises after an answer goes to that answer's question,
/// while an answer was taken: a stand-in's notes and slips are no one's.
class FormRecords final : public textio::RecordSink {
 public:
  explicit FormRecords(std::vector<FormQuestion>& out) : out_(out) {}

  void key(std::string_view) override { ++records_; }
  void int32(std::int32_t) override { ++records_; }
  void int64(std::int64_t) override { ++records_; }
  void reals(std::span<const double>) override { ++records_; }
  void real_list(std::span<const double>) override { ++records_; }
  void int_list(std::span<const std::int32_t>) override { ++records_; }
  void name(const textio::Name&) override { ++records_; }
  void empty() override { ++records_; }
  std::size_t records() const override { return records_; }

  /// A slip may weigh the answer against an earlier one (adaptation after
  /// the last model): it is shown only while every answer before was given.
  void warn(std::string_view text) override {
    if (out_.empty()) return;
    FormQuestion& f = out_.back();
    if (f.state == FormQuestion::State::answered && all_given_before(out_, out_.size() - 1))
      f.warnings.emplace_back(text);
  }

  /// A note goes to the last question of its description, which may stand
  /// before the one asked last (the dip-data note after the groups' first
  /// beds).
  void note(const textio::Question& q, const textio::Note& n) override {
    for (auto it = out_.rbegin(); it != out_.rend(); ++it) {
      if (it->question != &q) continue;
      if (it->state != FormQuestion::State::answered) return;
      std::string text;
      for (const std::string_view line : n.lines) {
        if (!text.empty()) text += '\n';
        text += line;
      }
      it->notes.push_back(std::move(text));
      return;
    }
  }

 private:
  std::vector<FormQuestion>& out_;
  std::size_t records_ = 0;
};

}  // namespace

Form walk_form(const std::map<std::string, std::string>& answers) {
  Form form;
  std::string diagnostic;
  textio::Dialogue io(std::string_view{}, 1, textio::Sink{});
  io.world = &textio::every_file_there();
  FormFeed feed(answers, io, form.questions);
  FormRecords records(form.questions);
  io.records = &records;
  textio::TriedAnswers form_answers(io, &feed);
  io.source = &form_answers;
  std::optional<textio::Stop> stopped;
  const DiscardedFile trial("-");
  try {
    run(io, textio::Sink{-1, &diagnostic}, RunOptions{.writing = &trial, .stopped = &stopped});
    feed.draw_last();
    /// The wizard would stop here too (a count past the memory there is):
    /// the answer it stopped at is refused with its words, and the form
    /// is not whole.
    if (stopped) form.stopped = stopped->message;
    if (stopped && !form.questions.empty()) {
      FormQuestion& last = form.questions.back();
      if (last.state == FormQuestion::State::answered) {
        last.state = FormQuestion::State::refused;
        last.error = stopped->message;
        last.why = {"The wizard stops at this answer; no question after it is asked."};
      }
    }
  } catch (const Cut&) {
    feed.draw_last();
    form.stopped = "more than " + std::to_string(kOpenShown) + " questions have no answer";
    form.questions.back().notes.push_back(
        "The form shows " + std::to_string(kOpenShown) +
        " questions without an answer at most; those after them show as these are answered.");
  } catch (const textio::Refused&) {
    // No stand-in is taken: the questions after it cannot be shown.
  } catch (const textio::Unanswered&) {
    feed.draw_last();
  }
  form.first_open = form.questions.size();
  for (std::size_t i = 0; i < form.questions.size(); ++i)
    if (form.questions[i].state != FormQuestion::State::answered) {
      form.first_open = i;
      break;
    }
  return form;
}

std::string name_answer(std::string_view typed) {
  std::string_view name = typed;
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r'))
    name.remove_suffix(1);
  if (name.empty() || name.front() == '\'' || name.front() == '"') return std::string(typed);
  if (std::none_of(name.begin(), name.end(), textio::ends_unquoted_value))
    return std::string(typed);
  return textio::quoted_answer(name);
}

std::string shown_answer(const FormQuestion& f, const std::string& answer) {
  if (!f.name) return answer;
  std::string_view text = answer;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.size() < 3 || (text.front() != '\'' && text.front() != '"') ||
      text.back() != text.front())
    return answer;
  /// One quoted name and nothing after it: a quote inside is written twice.
  const char quote = text.front();
  std::string name;
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == quote) {
      if (i + 2 >= text.size() || text[i + 1] != quote) return answer;
      ++i;
    }
    name += text[i];
  }
  if (name.front() == '\'' || name.front() == '"' || name.front() == ' ' || name.back() == ' ')
    return answer;
  return name;
}

std::map<std::string, std::string> wizard_answers(
    const Form& form, const std::map<std::string, std::string>& answers) {
  std::map<std::string, std::string> out = answers;
  for (const FormQuestion& f : form.questions)
    if (f.name)
      if (const auto it = out.find(f.key); it != out.end()) it->second = name_answer(it->second);
  return out;
}

std::vector<OpenQuestion> open_questions(const Form& form) {
  std::vector<OpenQuestion> open;
  for (const FormQuestion& f : form.questions) {
    if (f.state == FormQuestion::State::answered) continue;
    std::string_view words;
    for (const std::string& line : f.lines)
      if (line.find_first_not_of(' ') != std::string::npos) {
        words = line;
        break;
      }
    while (!words.empty() && words.front() == ' ') words.remove_prefix(1);
    while (!words.empty() && words.back() == ' ') words.remove_suffix(1);
    open.push_back({f.key, words.empty() ? f.key : std::string(words),
                    f.state == FormQuestion::State::refused});
  }
  return open;
}

std::string labelled_form_answers(const Form& form,
                                  const std::map<std::string, std::string>& answers) {
  std::string out;
  for (const FormQuestion& f : form.questions) {
    const auto it = answers.find(f.key);
    if (it != answers.end() && !blank(it->second)) {
      out += (f.name ? name_answer(it->second) : it->second) + " ";
    }
    out += "! " + f.key + ": " + textio::listing(*f.question) + "\n";
  }
  return out;
}

}  // namespace app
