/*
 * Answers a walk from a feed, or from the input lines when there is none. With a feed, asking
 * checks what the previous answer left over, fetches the new text and queues it for replay; answer
 * then reads it into the targets. A refusal goes to the feed first and ends the walk unless the
 * feed accepts it.
 */
#include "dialogue/tried_answers.h"

#include <string>

#include "reader/forgiving.h"
#include "reader/skim.h"

namespace textio {

void refuse_untaken(const Input& in, const Asked& a) {
  switch (untaken(in, {}, nullptr)) {
    case Untaken::left_over:
      throw Refused{a.question, a.index, "text is left over after the values it takes"};
    case Untaken::name_cut:
      throw Refused{a.question, a.index, "a name longer than the 50 bytes a name keeps"};
    case Untaken::no:
    case Untaken::not_allowed:
      break;
  }
}

void TriedAnswers::check_last() const {
  if (fed_.question != nullptr) refuse_untaken(io_.in, fed_);
}

void TriedAnswers::asking(const Question& q, std::int32_t index) {
  if (feed_ == nullptr) return;
  // This must come before replay_first, while the input still holds what the previous answer left.
  check_last();
  /// A question asked again right away refused its answer, whatever line
  /// it wrote for that: the same answer would be refused again.
  if (fed_.question == &q && fed_.index == index) {
    if (feed_->refused(q, index, "the question refuses it")) return;
    throw Refused{&q, index, "the question refuses it"};
  }
  // Set before the lookup, so last() names this question even when it has no answer.
  fed_ = Asked{&q, index, io_.section};
  const std::string* text = feed_->answer(q, index);
  if (text == nullptr) throw Unanswered{&q, index};
  io_.in.replay_first(*text);
}

void TriedAnswers::answer(std::span<const Target> targets, const Allowed* allowed,
                          std::string_view) {
  if (feed_ != nullptr) feed_->reading(io_.in, targets, allowed);
  if (skim_ && targets.size() == 1 && std::holds_alternative<std::span<double>>(targets[0]) &&
      io_.asking != nullptr && io_.asking->record == Record::real_list) {
    // The targets keep their values, but the line must still be consumed or the next question
    // would read it.
    skip_answer_line(io_.in);
    return;
  }
  read_answer(io_.in, targets);
}

void TriedAnswers::refused(std::string_view error, std::string_view) {
  if (feed_ != nullptr && io_.asking != nullptr && feed_->refused(*io_.asking, io_.index, error))
    return;
  throw Refused{io_.asking, io_.index, std::string(error)};
}

}  // namespace textio
