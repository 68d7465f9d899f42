/*
 * Builds the wording by which a question, its answer and its derived values are shown. The
 * functions keep no state: they read a description and return text, or a pointer to a menu item.
 * listing() gives the base name, listing_with_subject() extends it, and answered() joins such a
 * name to the text of an answer.
 */
#include "dialogue/question_description.h"

#include "text/answer_text.h"

namespace textio {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::string listing(const Question& q) {
  if (q.lines.empty()) return std::string(q.key);
  if (!q.numbered) return std::string(trim(q.lines[0]));
  // A number stands one blank after the text before it and one blank
  // before the text after it, as the console line shows them.
  std::string s(trim(q.lines[0]));
  s += " N";
  // The tail's own first character decides the blank: " of 5:" gives "N of 5:", while ":" gives
  // "N:".
  const std::string_view tail = q.lines.size() > 1 ? q.lines[1] : std::string_view{};
  if (!tail.empty() && tail.front() == ' ') s += ' ';
  s += trim(tail);
  return std::string(trim(s));
}

std::string listing_with_subject(const Question& q) {
  std::string s = listing(q);
  if (q.subject.empty()) return s;
  // The colon comes off first so that the subject can go before it, and is put back at the end.
  const bool colon = !s.empty() && s.back() == ':';
  if (colon) s.pop_back();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  s += " (" + std::string(q.subject) + ")";
  if (colon) s += ':';
  return s;
}

std::string answered(std::string_view prompt, std::string_view answer) {
  while (!prompt.empty() && prompt.back() == ' ') prompt.remove_suffix(1);
  std::string s(prompt);
  // A cut prompt also ends in ".", so it would count as punctuated; this test gives it the colon
  // all the same.
  const bool cut = prompt.size() >= 3 && prompt.substr(prompt.size() - 3) == "...";
  const bool punctuated =
      !prompt.empty() && (prompt.back() == '.' || prompt.back() == ':' || prompt.back() == '?');
  s += punctuated && !cut ? " " : ": ";
  s += answer;
  return s;
}

std::string parts_text(std::span<const std::string_view> parts, std::span<const double> values) {
  // Unequal counts give an empty string, which also keeps parts[i] within range below.
  if (parts.empty() || parts.size() != values.size()) return {};
  std::string s;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) s += ", ";
    s += parts[i];
    s += ' ';
    s += real_answer(values[i]);
  }
  return s;
}

// The first item with the value wins. The pointer leads into the items q refers to, so it lasts
// only as long as they do.
const MenuItem* menu_item(const Question& q, std::int32_t value) {
  for (const MenuItem& item : q.menu.items)
    if (item.value == value) return &item;
  return nullptr;
}

std::string menu_reading(const Question& q, std::int32_t value) {
  const MenuItem* item = menu_item(q, value);
  if (item == nullptr) return std::to_string(value);
  return std::to_string(value) + "  " + std::string(item->words);
}

std::string derived_text(const Derived& d, std::int64_t value) {
  const std::string n = std::to_string(value);
  std::string s = n + " " + std::string(d.what) + " (" + std::string(d.name) + ")";
  if (d.meaning.empty()) return s;
  s += ": ";
  std::string_view m = d.meaning;
  // Each pass drops the text up to and including the placeholder, so the number put in is not
  // searched again.
  for (std::size_t at = m.find("{}"); at != std::string_view::npos; at = m.find("{}")) {
    s += m.substr(0, at);
    s += n;
    m.remove_prefix(at + 2);
  }
  s += m;
  return s;
}

}  // namespace textio
