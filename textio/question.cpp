#include "textio/question.h"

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
  const std::string_view tail = q.lines.size() > 1 ? q.lines[1] : std::string_view{};
  if (!tail.empty() && tail.front() == ' ') s += ' ';
  s += trim(tail);
  return std::string(trim(s));
}

}  // namespace textio
