/*
 * Adds each answer line's question after its values while the text streams through in pieces. Text
 * gathers in a buffer that goes to put_ once it reaches 64 KiB, and finish must come last, to
 * label an unended line and send the rest.
 */
#include "common/labelled_answers.h"

#include "common/keyed.h"
#include "dialogue/question_description.h"

namespace app {

std::string label_of(const textio::Asked& asked) {
  if (asked.question == nullptr) return {};
  return " ! " + key_name(*asked.question, asked.index) + ": " + textio::listing(*asked.question);
}

bool LabelledCopy::add(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // The line may go on in the next piece, so no label yet: "1 2" and then " 3\n" gives one
    // label, after the 3.
    if (end == std::string_view::npos) {
      buf_.append(text);
      at_line_start_ = false;
      break;
    }
    buf_.append(text.substr(0, end));
    if (line_ < asked_.size()) buf_ += label_of(asked_[line_]);
    buf_ += '\n';
    ++line_;
    at_line_start_ = true;
    text.remove_prefix(end + 1);
    if (buf_.size() >= 64 * 1024 && !flush()) return false;
  }
  if (buf_.size() >= 64 * 1024) return flush();
  return !failed_;
}

bool LabelledCopy::add_unbroken(std::string_view text) {
  if (text.empty()) return !failed_;
  if (!before_unbroken()) return false;
  if (!put_(text)) failed_ = true;
  return !failed_;
}

bool LabelledCopy::before_unbroken() {
  at_line_start_ = false;
  return flush();
}

bool LabelledCopy::finish() {
  if (!at_line_start_ && line_ < asked_.size()) buf_ += label_of(asked_[line_]);
  at_line_start_ = true;
  return flush();
}

bool LabelledCopy::flush() {
  // A refusal by put_ is final: later text is dropped, so output never resumes after a gap.
  if (!buf_.empty() && !failed_ && !put_(buf_)) failed_ = true;
  buf_.clear();
  return !failed_;
}

}  // namespace app
