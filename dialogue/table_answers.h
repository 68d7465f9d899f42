#pragma once
/// A walk answered from a table of answers by question: each question
/// takes its own answer's values straight into its fields, or, for an
/// answer given as text (a --set), reads it as the wizard reads a typed
/// line. A refused answer ends the walk (Refused). A question the table
/// does not answer is named and given a stand-in, so that one walk finds
/// every answer a branch lacks; such a walk writes nothing that counts.

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/answer_table.h"
#include "dialogue/dialogue.h"
#include "dialogue/record_sink.h"

namespace textio {

/// The walk found a question without an answer and gave up on a stand-in
/// for it: more may be missing past it.
struct StandInsRefused {};

class TableAnswers final : public AnswerSource {
 public:
  /// What a question without an answer does to the walk: given a stand-in,
  /// so that it goes on (a revision naming all a branch lacks), or ended
  /// there (Unanswered: a save, which has nothing to name past it).
  enum class Missing { stand_in, ends_walk };
  /// settings: answers by key name ("key", "key.2" in a loop), in place of
  /// the table's.
  TableAnswers(Dialogue& io, const AnswerTable& table,
               const std::map<std::string, TypedAnswer>& settings,
               Missing missing = Missing::stand_in);

  void asking(const Question& q, std::int32_t index) override;
  void answer(std::span<const Target> targets, const Allowed* allowed,
              std::string_view count_of) override;
  void refused(std::string_view error, std::string_view expectation) override;
  bool answer_list(Array<double>& list, std::string_view count_of) override;

  /// The last answer read as text was taken exactly: no text left after
  /// its values, no name cut; else Refused. Checked as the next question
  /// begins, and by the caller after the last.
  void check_last() const;
  /// The question asked last, and every one asked, in order.
  const Asked& last() const { return asked_.empty() ? none_ : asked_.back(); }
  const std::vector<Asked>& asked() const { return asked_; }
  /// The answer each question asked took (null for a stand-in), in the
  /// order of asked().
  const std::vector<const TypedAnswer*>& taken() const { return taken_; }
  /// Questions without an answer, in the order met.
  const std::vector<Asked>& missing() const { return missing_; }
  /// Whether the table or a setting answers q at index.
  bool has(const Question& q, std::int32_t index) const;
  /// The settings a question took.
  const std::set<std::string>& settings_used() const { return used_; }

 private:
  Dialogue& io_;
  const AnswerTable& table_;
  Missing when_missing_;
  const std::map<std::string, TypedAnswer>& settings_;
  std::vector<Asked> asked_;
  std::vector<const TypedAnswer*> taken_;
  std::vector<Asked> missing_;
  std::set<std::string> used_;
  Asked none_;
  const TypedAnswer* answer_ = nullptr;  ///< the question's own answer
  bool text_read_ = false;               ///< the last answer was read as text
  int stand_ins_ = -1;                   ///< stand-ins refused so far; -1: none is given
  bool just_refused_ = false;  ///< refused() counted the refusal of a question asked again
  std::string text_;           ///< the text being read
  /// The last free answer taken in this section (a count no list showed):
  /// a list asked after it would show the count it stands for, so then it
  /// is no answer at all.
  Asked free_;
  void miss(const Asked& a);
  void read_text(std::string text, std::span<const Target> targets);
};

}  // namespace textio
