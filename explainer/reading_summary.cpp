/*
 * Words the outcome of a reading as one line ending in a newline. For a reading that ends early it
 * quotes the next question, cut by shortened, and adds the subject if there is one.
 */
#include "explainer/reading_summary.h"

#include <cstddef>
#include <string>

namespace app {

namespace {

/// " (SUBJECT)" after the quoted prompt of the question asked next, where
/// the prompt does not say what it is about.
std::string subject_of(const sections::Ended& e) {
  if (e.asked == nullptr || e.asked->subject.empty()) return {};
  return " (" + std::string(e.asked->subject) + ")";
}

}  // namespace

std::string shortened(std::string_view q) {
  while (!q.empty() && q.back() == ' ') q.remove_suffix(1);
  constexpr std::size_t kLongest = 72;
  if (q.size() <= kLongest) return std::string(q);
  // Searching back from 69 leaves room for the three dots, so the result never passes 72
  // characters.
  std::size_t cut = q.rfind(' ', kLongest - 3);
  // With no blank from 36 to 69, as in one long word, the text is cut at 69 rather than losing
  // over half the line.
  if (cut == std::string_view::npos || cut < kLongest / 2) cut = kLongest - 3;
  return std::string(q.substr(0, cut)) + "...";
}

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

}  // namespace app
