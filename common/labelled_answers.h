#pragma once
/// Answer text with each line's question after its values: "VALUES ! key:
/// question". The wizard's reader drops what follows the values an answer
/// takes, so labelled answers write the same file as bare ones, and a person
/// can see (and edit) which answer is which.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/keyed.h"
#include "console/console.h"
#include "dialogue/dialogue.h"
#include "sections/run_questions.h"

namespace app {

/// " ! key: question", what follows the values of a labelled answer line;
/// "" for a line no question is known to read.
std::string label_of(const textio::Asked& asked);

/// The question each answer line of a reading answers, as the reading
/// names them (AnswerSink::answer_key), the options file's name first:
/// the labels and the listing need no walk over the answers to learn them.
struct AnswerKeys {
  std::vector<textio::Asked> asked{textio::Asked{&sections::kSaveFile, 0, {}}};
  /// Answer line `line` of the reading (the name not counted) answers q.
  void name(std::size_t line, const textio::Question& q, std::int32_t index) {
    if (asked.size() < line + 2) asked.resize(line + 2);
    asked[line + 1] = textio::Asked{&q, index, {}};
  }
};

/// Copies answer text to put, the k-th line's label (asked[k]) before its
/// line end; lines past the questions go bare. Takes the text in pieces of
/// any size and holds none of it beyond a buffer.
class LabelledCopy {
 public:
  LabelledCopy(const std::vector<textio::Asked>& asked, std::function<bool(std::string_view)> put)
      : asked_(asked), put_(std::move(put)) {}
  bool add(std::string_view text);
  /// Text that holds no line end (a long list's values), passed on as it
  /// stands after what is buffered.
  bool add_unbroken(std::string_view text);
  /// Before text that holds no line end and that its caller writes to the
  /// output itself: what is buffered goes out first.
  bool before_unbroken();
  /// Writes out what is buffered; false when put refused any of it.
  bool finish();

 private:
  bool flush();

  const std::vector<textio::Asked>& asked_;
  std::function<bool(std::string_view)> put_;
  std::size_t line_ = 0;
  bool at_line_start_ = true;
  bool failed_ = false;
  std::string buf_;
};

}  // namespace app
