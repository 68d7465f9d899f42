/*
 * Collects answers by line, counts the lines given, then files each answer in a table under its
 * key's question.
 */
#include "readback/table_reading.h"

#include <algorithm>
#include <string>

#include "sections/run_questions.h"
#include "text/answer_text.h"

namespace app {

void TableReading::answers(std::string_view text) {
  given += static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

void TableReading::answer_value(std::size_t line, textio::TypedAnswer a) {
  // Lines may come in any order; a skipped one holds a default answer.
  if (values.size() <= line) values.resize(line + 1);
  values[line] = std::move(a);
}

void TableReading::read_again_through(int fd) {
  for (textio::TypedAnswer& a : values)
    if (auto* in = std::get_if<textio::ListInRecord>(&a.value); in && in->at.memory == nullptr)
      in->at.fd = fd;
}

void TableReading::fill(textio::AnswerTable& table, std::string_view name) {
  table.put(sections::kSaveFile, 0, textio::TypedAnswer{textio::quoted_answer(name), {}});
  // Answer k belongs to keys[k + 1], so values[0] goes under keys[1]; values at or beyond the
  // given count are left out.
  for (std::size_t k = 0; k < given && k < values.size(); ++k) {
    if (k + 1 >= keys.size() || keys[k + 1].question == nullptr) continue;
    const Key& a = keys[k + 1];
    table.put(*a.question, a.index, std::move(values[k]));
  }
}

}  // namespace app
