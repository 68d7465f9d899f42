/*
 * Passes each non-empty warning to the record sink, and shows it on the console only for a
 * forgiving source.
 */
#include "dialogue/warning.h"

#include "dialogue/question_kinds.h"

namespace textio {

void warn(Dialogue& io, std::string_view text) {
  if (text.empty()) return;
  io.records->warn(text);
  if (io.source->forgiving()) remark(io, "Warning: ", text);
}

void warn(Dialogue& io, std::span<const std::string> texts) {
  for (const std::string& t : texts) warn(io, t);
}

}  // namespace textio
