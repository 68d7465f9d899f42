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

#include "dialogue/answer_table.h"
#include "dialogue/dialogue.h"
#include "dialogue/question_description.h"
#include "records/record_reader.h"

namespace app {

/// A question's name among the answers ("key", "key.2" in a loop).
using textio::key_name;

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

}  // namespace app
