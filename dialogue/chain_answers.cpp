/*
 * Switches from the table to the second source at the first question the table lacks; live_ never
 * falls back, even if the table answers a later one.
 */
#include "dialogue/chain_answers.h"

namespace textio {

void ChainAnswers::asking(const Question& q, std::int32_t index) {
  if (!live_ && !first_.has(q, index)) live_ = true;
  source().asking(q, index);
}

void ChainAnswers::go_live() {
  if (shown_) return;
  shown_ = true;
  // The sink comes back first; the note then goes ahead of any prompt lines still pending.
  io_.out.sink = shown_on_;
  io_.out.pending.insert(0, live_note_);
}

void ChainAnswers::answer(std::span<const Target> targets, const Allowed* allowed,
                          std::string_view count_of) {
  if (live_) go_live();
  source().answer(targets, allowed, count_of);
}

void ChainAnswers::refused(std::string_view error, std::string_view expectation) {
  source().refused(error, expectation);
}

bool ChainAnswers::answer_list(Array<double>& list, std::string_view count_of) {
  if (live_) go_live();
  return source().answer_list(list, count_of);
}

}  // namespace textio
