#include "common/keyed.h"

#include <optional>

#include "common/run.h"
#include "dialogue/tried_answers.h"
#include "text/line.h"
#include "text/stop.h"

namespace app {

std::string key_name(const textio::Question& q, std::int32_t index) {
  return key_name(q.key, index);
}

std::string key_name(std::string_view key, std::int32_t index) {
  std::string k(key);
  if (index > 0) k += "." + std::to_string(index);
  return k;
}

std::vector<textio::Asked> questions_over(textio::Dialogue& walk) {
  std::vector<textio::Asked> asked;
  std::string diagnostic;
  walk.asked_log = &asked;
  walk.world = &textio::every_file_there();
  /// Tried line by line: a refused answer ends the walk; lists are passed
  /// over, as no list's values lead to a question.
  textio::TriedAnswers tried(walk);
  tried.skim_lists();
  textio::AnswerSource* const before = walk.source;
  walk.source = &tried;
  std::optional<textio::Stop> stopped;
  const DiscardedFile trial("-");
  try {
    run(walk, textio::Sink{-1, &diagnostic},
        RunOptions{.writing = &trial, .stopped = &stopped});
  } catch (const textio::Refused&) {
    // The answers before the refused one are named.
  }
  walk.asked_log = nullptr;
  walk.source = before;
  return asked;
}

std::vector<textio::Asked> questions_of(std::string_view stream) {
  std::string shown;
  textio::Dialogue walk(stream, stream.size() + 1, textio::Sink{-1, &shown});
  return questions_over(walk);
}

std::vector<KeyedAnswer> label_answers(std::string_view stream) {
  const std::vector<textio::Asked> asked = questions_of(stream);
  std::vector<KeyedAnswer> keyed;
  std::size_t k = 0;
  while (!stream.empty() && k < asked.size()) {
    const std::size_t end = stream.find('\n');
    std::string_view line = stream.substr(0, end);
    stream.remove_prefix(end == std::string_view::npos ? stream.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const textio::Asked& a = asked[k++];
    keyed.push_back(
        KeyedAnswer{key_name(*a.question, a.index), a.question, a.section, std::string(line)});
  }
  return keyed;
}

const std::string* KeyedFeed::answer(const textio::Question& q, std::int32_t index) {
  const std::string k = key_name(q, index);
  const auto it = answers.find(k);
  if (it == answers.end()) return nullptr;
  ++used[k];
  return &it->second;
}

const textio::LineReader::Place* KeyedFeed::placed_list(const textio::Question& q,
                                                        std::int32_t index) {
  const auto it = placed.find(key_name(q, index));
  return it != placed.end() ? &it->second : nullptr;
}

void KeyedFeed::make_list_text(const textio::Question& q, std::int32_t index) {
  text(key_name(q, index));
}

std::string& KeyedFeed::text(const std::string& key) {
  std::string& line = answers[key];
  const auto it = placed.find(key);
  if (it == placed.end()) return line;
  line.clear();
  textio::list_fields_text(it->second, textio::kRealWidth, line, static_cast<std::size_t>(-1),
                           [](std::string&) {});
  line += '\n';
  placed.erase(it);
  return line;
}

}  // namespace app
