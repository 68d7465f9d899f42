#pragma once
/// The questions a run asks for answers given by key, all at once: what a
/// form shows. The dialogue itself is walked with the answers, so the
/// questions, their words and their order are the wizard's own; a missing
/// or refused answer is passed with a stand-in, so the rest of its branch
/// still shows.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue/question_description.h"

namespace app {

/// One question of the form, as the walk met it: drawn from its
/// description, with what the walk gave it (the number in its prompt, the
/// menu items offered) and what the walk raised after its answer (notes,
/// likely slips), never from the text a console would show.
struct FormQuestion {
  enum class State { answered, missing, refused };

  std::string key;  ///< the key --set takes (key.N inside a loop)
  /// The heading of its part of the form: its section's name, but "results
  /// file" for the closing records.
  std::string section;
  const textio::Question* question = nullptr;
  /// Its lines before the menu items, a numbered prompt with its number,
  /// as a person reads them.
  std::vector<std::string> lines;
  /// The menu items offered: the number typed and its words.
  std::vector<std::pair<int, std::string>> menu;
  /// The items are written in a prompt line too ("(0/1)").
  bool menu_in_prompt = false;
  /// The lines after the menu items.
  std::vector<std::string> after;
  /// The answer offered as the one to take, where the prompt names a
  /// default that is one; a default it names that is none.
  std::optional<int> preset;
  std::optional<int> default_denied;
  /// What the answer takes, as the form says it ("takes 3 numbers", "a
  /// file name").
  std::string takes;
  /// It takes one whole number: a menu's items can stand for the answer
  /// (a list of items, such as the data types, is typed).
  bool single = false;
  /// It takes one name: typed bare, it is quoted as the wizard needs.
  bool name = false;
  State state = State::missing;
  /// The wizard's own error line for a refused answer, and the lines a
  /// person at a terminal is told of it.
  std::string error;
  std::vector<std::string> why;
  /// Likely slips of an answer that was taken, and the notes the wizard
  /// writes after it; neither for a question without an answer taken.
  std::vector<std::string> warnings;
  std::vector<std::string> notes;
};

/// The form for answers (by key): the questions in order, and the first
/// that has no answer taken (questions.size() when there is none).
struct Form {
  std::vector<FormQuestion> questions;
  std::size_t first_open = 0;
  /// Why the walk ended before the run's end (the wizard's stop at an
  /// answer, or too many questions without an answer); empty when it ran
  /// through. A form that ended early is never whole.
  std::string stopped;
  bool complete() const { return first_open == questions.size() && stopped.empty(); }
};

/// Walks the dialogue with answers. Named files are tested in the current
/// folder: a name that is not there is refused as the wizard refuses it.
Form walk_form(const std::map<std::string, std::string>& answers);

/// A name as typed, as the wizard reads it: a bare name that holds a
/// blank, comma, semicolon or slash (a folder, an absolute path) in single
/// quotes; a name typed already quoted, or that needs none, as it is.
std::string name_answer(std::string_view typed);

/// An answer as the form shows it: a name bare, whether it was typed so or
/// came quoted from a file, when quoting it again gives the same name.
std::string shown_answer(const FormQuestion& f, const std::string& answer);

/// The answers as the wizard is to read them: each name quoted where it
/// must be (name_answer).
std::map<std::string, std::string> wizard_answers(
    const Form& form, const std::map<std::string, std::string>& answers);

/// A question without an answer taken, as a refused save names it: by its
/// words (its prompt's first line), its key to reach it.
struct OpenQuestion {
  std::string key;
  std::string words;
  bool refused = false;
};
std::vector<OpenQuestion> open_questions(const Form& form);

/// The answers of the form that the run asks, one a line in its order, each
/// labelled " ! key: question": a file the wizard can be fed, or revised
/// from. A question the form has no answer for is its label alone.
std::string labelled_form_answers(const Form& form,
                                  const std::map<std::string, std::string>& answers);

}  // namespace app
