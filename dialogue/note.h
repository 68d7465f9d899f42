#pragma once
/// Notes the wizard writes after an answer, as its questions describe them.

#include "dialogue/dialogue.h"
#include "dialogue/question_description.h"

namespace textio {

/// Writes note n of q, which follows an answer of q: on the console as the
/// wizard always has, and to a walk's record sink, which ties it to q.
void note(Dialogue& io, const Question& q, const Note& n);

/// Writes each note of q that answer value writes whatever the other
/// answers are (those with no `when`), in order.
void notes(Dialogue& io, const Question& q, std::int32_t value);

}  // namespace textio
