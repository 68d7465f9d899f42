/*
 * Shows a note's lines on the console one by one, then hands the note whole to the record sink.
 */
#include "dialogue/note.h"

#include "dialogue/question_kinds.h"

namespace textio {

void note(Dialogue& io, const Question& q, const Note& n) {
  for (const std::string_view line : n.lines) {
    // say() lets the line open the next question; remark() leaves that state alone.
    if (n.starts_next) {
      say(io, line);
    } else {
      remark(io, line);
    }
  }
  io.records->note(q, n);
}

void notes(Dialogue& io, const Question& q, std::int32_t value) {
  for (const Note& n : q.notes)
    if (n.when.empty() && (!n.answer || *n.answer == value)) note(io, q, n);
}

}  // namespace textio
