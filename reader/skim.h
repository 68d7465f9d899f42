#pragma once
/// Passing over an answer line unread: a walk of the dialogue that needs
/// only the questions its answers lead to has no use for a list's values.

#include "console/input.h"

namespace textio {

/// Consumes the rest of the current line, its line end included (all that
/// is left at the end of the input).
void skip_answer_line(Input& in);

}  // namespace textio
