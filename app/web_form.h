#pragma once
/// The questions a run asks for answers given by key, all at once: what a
/// form shows. The dialogue itself is walked with the answers, so the
/// questions, their words and their order are the wizard's own; a missing
/// or refused answer is passed with a stand-in, so the rest of its branch
/// still shows.

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "textio/question_description.h"

namespace app {

/// One question of the form, as the walk met it.
struct FormQuestion {
  enum class State { answered, missing, refused };

  std::string key;  ///< the key --set takes (key.N inside a loop)
  std::string section;
  const textio::Question* question = nullptr;
  /// Its prompt lines as the console shows them (without the line ends).
  std::vector<std::string> lines;
  /// A menu's items: the number typed and the line that shows it.
  std::vector<std::pair<int, std::string>> menu;
  /// What the answer takes ("3 numbers", "a name").
  std::string takes;
  /// It takes one whole number: a menu's items can stand for the answer
  /// (a list of items, such as the data types, is typed).
  bool single = false;
  State state = State::missing;
  /// The wizard's own error line for a refused answer, and the lines a
  /// person at a terminal is told of it.
  std::string error;
  std::vector<std::string> why;
  /// Likely slips of an answer that was taken, and notes the wizard prints
  /// after it.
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

/// The answers of the form that the run asks, one a line in its order, each
/// labelled " ! key: question": a file the wizard can be fed, or revised
/// from. A question the form has no answer for is its label alone.
std::string labelled_form_answers(const Form& form,
                                  const std::map<std::string, std::string>& answers);

}  // namespace app
