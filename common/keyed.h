#pragma once
/// Answers keyed by question. The answers that write a file again (one a
/// line, as a reading back gives them) are walked through the dialogue
/// itself, so each answer is named by the question that reads it, and a
/// revision can give each question its answer by name however the branches
/// of the new run go.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/dialogue.h"
#include "dialogue/question_description.h"
#include "records/record_reader.h"

namespace app {

/// A question's name among the answers: its key, and inside a loop (a start
/// per group) the key, a dot and the place in the loop ("key.2").
std::string key_name(const textio::Question& q, std::int32_t index);
/// The same for a question's key.
std::string key_name(std::string_view key, std::int32_t index);

struct KeyedAnswer {
  std::string key;  ///< key_name of the question
  const textio::Question* question = nullptr;
  std::string_view section;
  std::string text;  ///< the answer line, without its line end
};

/// The questions a run asks over the answers that walk reads, in order: a
/// walk that writes nothing and takes every named file as existing, so the
/// questions are those the answers lead to, whatever this folder holds. A
/// refused answer or the end of the answers ends it.
std::vector<textio::Asked> questions_over(textio::Dialogue& walk);

/// The questions that read the answer lines of stream, in order (one a
/// line): the walk of label_answers.
std::vector<textio::Asked> questions_of(std::string_view stream);

/// The answer lines of stream, each with the question that reads it. The
/// walk writes nothing and takes every named file as existing: the names
/// are what the answers say, not what this folder has.
std::vector<KeyedAnswer> label_answers(std::string_view stream);

/// Answers by key_name, for a run fed by question.
class KeyedFeed : public textio::AnswerFeed {
 public:
  std::map<std::string, std::string> answers;  ///< key_name -> answer line
  std::map<std::string, int> used;              ///< key_name -> times taken
  /// key_name -> a list answered by its record where it stands in the file
  /// (its answer line empty until text() makes it): read into its array
  /// with no text made.
  std::map<std::string, textio::LineReader::Place> placed;
  /// key_names of counts the file leaves free (no list showed them).
  std::set<std::string> free;

  const std::string* answer(const textio::Question& q, std::int32_t index) override;
  const textio::LineReader::Place* placed_list(const textio::Question& q,
                                               std::int32_t index) override;
  void make_list_text(const textio::Question& q, std::int32_t index) override;
  bool free_answer(const textio::Question& q, std::int32_t index) override {
    return free.contains(key_name(q, index));
  }
  /// The answer line of key (an empty one when it has none), a placed
  /// list's text made first.
  std::string& text(const std::string& key);
};

}  // namespace app
