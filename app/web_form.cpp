#include "app/web_form.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <string_view>

#include "app/keyed.h"
#include "app/run.h"
#include "app/web_folder.h"
#include "sections/run_questions.h"
#include "textio/answer_text.h"
#include "textio/tried_answers.h"
#include "textio/dialogue.h"
#include "textio/exists.h"
#include "textio/forgiving.h"
#include "textio/input.h"
#include "textio/stop.h"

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

/// An answer a question takes whatever it is, so the walk goes on: the
/// smallest value a choice allows; a count of one and whole numbers of one,
/// so that a branch shows one of what it counts; an empty name; else a
/// slash, which leaves every value as it stands (a long list too: ones
/// would be written by its count alone).
std::string stand_in(std::span<const Target> targets, const textio::Allowed* allowed) {
  if (targets.size() == 1) {
    if (std::holds_alternative<std::span<textio::Name>>(targets[0])) return "''\n";
    if (allowed != nullptr) {
      const std::int32_t v = allowed->contains(0) ? 0 : allowed->lo;
      return std::to_string(v) + "\n";
    }
    if (const auto* v = std::get_if<std::span<std::int32_t>>(&targets[0]); v && v->size() <= kReadOnce)
      return v->size() == 1 ? "1\n" : std::to_string(v->size()) + "*1\n";
    if (std::holds_alternative<std::span<std::int64_t>>(targets[0])) return "1\n";
  }
  return "/\n";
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

/// A refusal found by a whole walk (a section's own test): the answer
/// tried in its place next.
struct Replaced {
  std::string error;
  std::string text;
};

/// Gives each question its answer by key and notes what the walk meets.
class FormFeed : public textio::AnswerFeed {
 public:
  FormFeed(const std::map<std::string, std::string>& given,
           const std::map<std::string, Replaced>& replaced, textio::Dialogue& io,
           const std::string& console, std::vector<FormQuestion>& out)
      : given_(given), replaced_(replaced), io_(io), console_(console), out_(out) {}

  const std::string* answer(const textio::Question& q, std::int32_t index) override {
    close_last();
    FormQuestion f;
    f.key = key_name(q, index);
    f.section = std::string(io_.section);
    f.question = &q;
    mark_ = console_.size() + io_.out.pending.size();
    const auto r = replaced_.find(f.key);
    const auto g = given_.find(f.key);
    if (g == given_.end() || blank(g->second)) {
      if (++open_ > kOpenShown) throw Cut{};
      f.state = FormQuestion::State::missing;
      text_ = "/\n";
    } else if (r != replaced_.end()) {
      f.state = FormQuestion::State::refused;
      f.error = r->second.error;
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
    f.takes = textio::what_it_takes(targets);
    /// A list of menu numbers stays a list even when it counts one.
    const bool list = f.question->record == textio::Record::int_list;
    if (targets.size() == 1 && !list)
      if (const auto* v = std::get_if<std::span<std::int32_t>>(&targets[0])) f.single = v->size() == 1;
    if (targets.size() == 1)
      if (const auto* n = std::get_if<std::span<textio::Name>>(&targets[0])) f.name = n->size() == 1;
    if (f.name && f.state == FormQuestion::State::answered) {
      if (std::string quoted = name_answer(std::string_view(text_).substr(0, text_.size() - 1)) + "\n";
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
      const auto r = replaced_.find(f.key);
      text_ = r != replaced_.end() ? r->second.text : stand_in(targets, allowed);
      in.replay_first(text_);
    }
  }

  /// Ends the last question's notes: the lines written since it began.
  void close_last() {
    if (out_.empty() || closed_ == out_.size()) return;
    closed_ = out_.size();
    FormQuestion& f = out_.back();
    const std::string text = (console_ + io_.out.pending).substr(mark_);
    const std::size_t shown = io_.shown.size();
    std::size_t n = 0;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      at = end + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (n++ < shown) {
        f.lines.push_back(line);
      } else if (line.rfind(" Warning: ", 0) == 0) {
        /// A stand-in's slips are no one's: only a given answer is warned of,
        /// and only while every answer before it was given too (a warning
        /// may weigh it against an earlier one: adaptation after the last
        /// model).
        if (f.state == FormQuestion::State::answered && all_given_before(out_.size() - 1))
          f.warnings.push_back(line.substr(10));
      } else {
        f.notes.push_back(line);
      }
    }
    menu_of(f);
  }

 private:
  bool all_given_before(std::size_t i) const {
    return std::all_of(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(i),
                       [](const FormQuestion& q) { return q.state == FormQuestion::State::answered; });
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
      if (!f.why.empty()) {
        f.state = FormQuestion::State::refused;
        f.error = in.name_cut ? "a name longer than a name keeps"
                              : "text is left over after the values it takes";
      } else if (allowed != nullptr && targets.size() == 1) {
        if (const auto* v = std::get_if<std::span<std::int32_t>>(&targets[0]);
            v && v->size() == 1 && !allowed->contains((*v)[0])) {
          f.state = FormQuestion::State::refused;
          f.error = std::string(f.question->error);
        }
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
      f.why = {std::to_string(left) + (left == 1 ? " more value" : " more values") +
               " wanted: " + std::to_string(few.given) + " of " + std::to_string(few.wanted) +
               " given."};
    } catch (const textio::Stop& stop) {
      if (stop.cause != textio::Cause::bad_answer) throw;
      f.state = FormQuestion::State::refused;
      f.error = stop.message;
      f.why = {textio::unreadable(stop, targets)};
    }
    if (held && (!keep || f.state != FormQuestion::State::answered)) held->restore(targets);
  }

  static void menu_of(FormQuestion& f) {
    const textio::Kind kind = f.question->kind;
    if (kind == textio::Kind::yes_no) {
      f.menu = {{0, "0  no"}, {1, "1  yes"}};
      return;
    }
    if (kind != textio::Kind::choice) return;
    for (const std::string& line : f.lines) {
      std::size_t at = line.find_first_not_of(' ');
      if (at == std::string::npos || line[at] != '(') continue;
      std::size_t end = at + 1;
      while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
      if (end == at + 1 || end >= line.size() || line[end] != ')') continue;
      const int v = std::stoi(line.substr(at + 1, end - at - 1));
      std::string shown = line.substr(at);
      while (!shown.empty() && shown.back() == ' ') shown.pop_back();
      f.menu.emplace_back(v, shown);
    }
    const textio::Allowed a = f.question->allowed;
    if (f.menu.empty() && static_cast<std::int64_t>(a.hi) - a.lo <= 9)
      for (std::int32_t v = a.lo; v <= a.hi; ++v) f.menu.emplace_back(v, std::to_string(v));
  }

  const std::map<std::string, std::string>& given_;
  const std::map<std::string, Replaced>& replaced_;
  textio::Dialogue& io_;
  const std::string& console_;
  std::vector<FormQuestion>& out_;
  std::string text_;
  std::size_t mark_ = 0;
  std::size_t closed_ = 0;
  std::size_t open_ = 0;
};

}  // namespace

Form walk_form(const std::map<std::string, std::string>& answers) {
  /// Refusals that only a whole walk finds (a result type the search method
  /// does not allow): the walk is run again with another value in place,
  /// each refused value tried once.
  std::map<std::string, Replaced> replaced;
  std::map<std::string, std::set<std::int32_t>> tried;
  Form form;
  for (int attempt = 0; attempt < 64; ++attempt) {
    form = Form{};
    std::string console, diagnostic;
    textio::Dialogue io(std::string_view{}, 1, textio::Sink{-1, &console});
    io.forgiving = true;
    io.world = &textio::every_file_there();
    FormFeed feed(answers, replaced, io, console, form.questions);
    textio::TriedAnswers form_answers(io, &feed);
    io.source = &form_answers;
    std::optional<textio::Stop> stopped;
    try {
      run(io, textio::Sink{-1, &diagnostic},
          RunOptions{.replace = "-", .trial = true, .stopped = &stopped});
      feed.close_last();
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
      feed.close_last();
      form.stopped = "more than " + std::to_string(kOpenShown) + " questions have no answer";
      form.questions.back().notes.push_back(
          "The form shows " + std::to_string(kOpenShown) +
          " questions without an answer at most; those after them show as these are answered.");
    } catch (const textio::Refused& r) {
      if (r.question == nullptr) break;
      const std::string key = key_name(*r.question, r.index);
      std::set<std::int32_t>& t = tried[key];
      const textio::Allowed a = r.question->allowed;
      /// A question with no range of its own tries small values first.
      const std::int64_t lo = a.lo == textio::kAnyInt.lo ? 0 : a.lo;
      std::optional<std::int32_t> next;
      for (std::int64_t v = lo; v <= a.hi && v < lo + 32; ++v)
        if (t.count(static_cast<std::int32_t>(v)) == 0) {
          next = static_cast<std::int32_t>(v);
          break;
        }
      if (!next) break;
      t.insert(*next);
      Replaced& rep = replaced[key];
      if (rep.error.empty()) rep.error = r.error;
      rep.text = std::to_string(*next) + "\n";
      continue;
    } catch (const textio::Unanswered&) {
      feed.close_last();
    }
    break;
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
  if (std::none_of(name.begin(), name.end(), textio::ends_unquoted_value)) return std::string(typed);
  return textio::quoted_answer(name);
}

std::string shown_answer(const FormQuestion& f, const std::string& answer) {
  if (!f.name) return answer;
  std::string_view text = answer;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.size() < 3 || (text.front() != '\'' && text.front() != '"') || text.back() != text.front())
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
