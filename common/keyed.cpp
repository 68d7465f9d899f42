/*
 * Finds which question reads each answer line by running the dialogue itself over the answers. A
 * log is put between the walk and its source, the run goes on until it ends or an answer is
 * refused, and the logged questions are then paired with the lines by position.
 */
#include "common/keyed.h"

#include <optional>

#include "common/run.h"
#include "dialogue/chain_answers.h"
#include "dialogue/tried_answers.h"
#include "text/line.h"
#include "text/stop.h"

namespace app {

std::vector<textio::Asked> questions_over(textio::Dialogue& walk) {
  std::string diagnostic;
  walk.world = &textio::every_file_there();
  /// Tried line by line: a refused answer ends the walk; lists are passed
  /// over, as no list's values lead to a question.
  textio::TriedAnswers tried(walk);
  tried.skim_lists();
  textio::AskedLog log(walk, tried);
  // The log lives in this call, so the walk must get its own source back before the return. A
  // refusal is caught for that reason too, and falls through to the restore.
  textio::AnswerSource* const before = walk.source;
  walk.source = &log;
  std::optional<textio::Stop> stopped;
  const DiscardedFile trial("-");
  try {
    run(walk, textio::Sink{-1, &diagnostic}, RunOptions{.writing = &trial, .stopped = &stopped});
  } catch (const textio::Refused&) {
    // The answers before the refused one are named.
  }
  walk.source = before;
  return std::move(log.asked);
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
  // Ends at the shorter of the two: lines after the last logged question get no entry. An empty
  // line within the stream still counts as an answer and uses up a question.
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

}  // namespace app
