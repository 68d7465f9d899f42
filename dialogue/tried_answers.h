#pragma once
/// Answers tried rather than typed: given by question (a file's answers by
/// key, a form) or taken as the lines of the dialogue's input in order. A
/// refused answer ends the walk (Refused) instead of being asked again,
/// unless the feed puts another in its place (AnswerFeed::refused), and a
/// question with no answer ends it too (Unanswered).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dialogue/dialogue.h"
#include "dialogue/record_sink.h"

namespace textio {

/// Ends the walk (Refused, naming a) when the answer just read from in was
/// not taken as typed: text left over after its values, a name cut. A
/// value the question does not allow it refuses itself.
void refuse_untaken(const Input& in, const Asked& a);

class TriedAnswers final : public AnswerSource {
 public:
  /// feed: the answers by question; null: the lines of io's input.
  /// What an answer leaves over is kept, for the one test of what is
  /// taken (untaken).
  explicit TriedAnswers(Dialogue& io, AnswerFeed* feed = nullptr) : io_(io), feed_(feed) {
    io.in.keep_dropped = true;
  }
  /// Lists of reals are passed over unread: a walk for the questions only
  /// (no list's values lead to a question or refuse an answer).
  void skim_lists() { skim_ = true; }

  void asking(const Question& q, std::int32_t index) override;
  void answer(std::span<const Target> targets, const Allowed* allowed,
              std::string_view count_of) override;
  void refused(std::string_view error, std::string_view expectation) override;

  /// The question that took the last answer from the feed.
  const Asked& last() const { return fed_; }
  /// The last answer from the feed was taken exactly: no text left after
  /// its values, no name cut; else Refused. Checked as the next question
  /// begins, and by the caller after the last.
  void check_last() const;

 private:
  Dialogue& io_;
  AnswerFeed* feed_;
  bool skim_ = false;
  Asked fed_;
};

}  // namespace textio
