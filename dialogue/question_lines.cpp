/*
 * Turns a question's description into the texts to show, without writing them. question_lines
 * builds the parts, choosing the menu items and setting the number into the prompt; terminal_lines
 * flattens those parts into one list, with menu_line wording the items.
 */
#include "dialogue/question_lines.h"

#include <algorithm>

#include "text/line.h"

namespace textio {

QuestionLines question_lines(const Question& q, std::int32_t number,
                             std::span<const std::int32_t> offered, bool with_lead) {
  QuestionLines l;
  if (with_lead)
    for (const std::string_view line : q.lead) l.before.emplace_back(line);
  std::size_t rest = 0;
  if (q.numbered && !q.lines.empty()) {
    /// The number takes its field between the two texts, as any number on
    /// a console line does.
    const std::string line = q.lines.size() > 1 ? make_line(q.lines[0], number, q.lines[1])
                                                : make_line(q.lines[0], number);
    l.before.emplace_back(as_seen(line));
    // Both texts are now used up. With a single line, 2 is already past the end, so the loop below
    // adds nothing; with three, it adds only the last.
    rest = 2;
  }
  for (std::size_t i = rest; i < q.lines.size(); ++i) l.before.emplace_back(q.lines[i]);
  for (const MenuItem& item : q.menu.items)
    if (offered.empty() || std::find(offered.begin(), offered.end(), item.value) != offered.end())
      l.items.push_back(item);
  for (const std::string_view line : q.menu.after) l.after.emplace_back(line);
  return l;
}

std::string menu_line(const Menu& menu, const MenuItem& item) {
  std::string line(menu.indent);
  line += '(';
  line += std::to_string(item.value);
  line += ") ";
  line += item.words;
  line += item.pad;
  return line;
}

std::vector<std::string> terminal_lines(const Question& q, std::int32_t number,
                                        std::span<const std::int32_t> offered, bool with_lead) {
  QuestionLines l = question_lines(q, number, offered, with_lead);
  std::vector<std::string> out = std::move(l.before);
  // A menu worded inside the prompt gets no item lines of its own, but the lines after it are
  // still shown.
  if (!q.menu.in_prompt)
    for (const MenuItem& item : l.items) out.push_back(menu_line(q.menu, item));
  for (std::string& line : l.after) out.push_back(std::move(line));
  return out;
}

}  // namespace textio
