#pragma once
/// A warning about an answer that was taken but is likely a slip, shown to
/// a person at a terminal right after the answer.

#include <span>
#include <string>
#include <string_view>

#include "dialogue/dialogue.h"

namespace textio {

/// Writes " Warning: TEXT" when a person answers at a terminal and the
/// answer is not one replayed unseen; nothing for an empty text. A piped
/// run never shows it, so its console stays as it always was.
void warn(Dialogue& io, std::string_view text);
/// Each of texts in turn.
void warn(Dialogue& io, std::span<const std::string> texts);

}  // namespace textio
