#pragma once
/// Sources that stand around others: answers from a table while it holds
/// the question's and from another source from then on (a stopped file's
/// answers, then the person's: continuing a file), and a log of the
/// questions another source answers.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dialogue/dialogue.h"
#include "dialogue/record_sink.h"
#include "dialogue/table_answers.h"

namespace textio {

/// The questions `first` has answers for take them from it, unseen: the
/// console shows nothing of them (its lines go nowhere, and what it holds
/// is dropped as each question starts). The first question it does not
/// answer, and every one after it, goes to `then`: the console shows
/// live_note, then that question as its answer is read.
class ChainAnswers final : public AnswerSource {
 public:
  ChainAnswers(Dialogue& io, TableAnswers& first, AnswerSource& then, std::string live_note)
      : io_(io), first_(first), then_(then), live_note_(std::move(live_note)),
        shown_on_(io.out.sink) {
    io.out.sink = Sink{};
  }

  void asking(const Question& q, std::int32_t index) override;
  void answer(std::span<const Target> targets, const Allowed* allowed,
              std::string_view count_of) override;
  void refused(std::string_view error, std::string_view expectation) override;
  bool forgiving() const override { return live_ && then_.forgiving(); }
  void shown(const std::string& line, bool starts_question) override {
    if (starts_question && !shown_) io_.out.pending.clear();
    then_.shown(line, starts_question);
  }
  void count_wanted(std::int64_t want) override { source().count_wanted(want); }
  bool answer_list(Array<double>& list, std::string_view count_of) override;
  bool sizes_lists() const override { return live_ ? then_.sizes_lists() : first_.sizes_lists(); }

  /// Whether `then` answers now.
  bool live() const { return live_; }

 private:
  AnswerSource& source() { return live_ ? then_ : static_cast<AnswerSource&>(first_); }
  /// The console shows what follows, once, from the question read first.
  void go_live();

  Dialogue& io_;
  TableAnswers& first_;
  AnswerSource& then_;
  std::string live_note_;
  Sink shown_on_;  ///< where the console shows its lines once live
  bool live_ = false;
  bool shown_ = false;  ///< the console went live
};

/// Another source's answers, each question it is asked logged in order.
class AskedLog final : public AnswerSource {
 public:
  AskedLog(Dialogue& io, AnswerSource& inner) : io_(io), inner_(inner) {}

  void asking(const Question& q, std::int32_t index) override {
    asked.push_back(Asked{&q, index, io_.section});
    inner_.asking(q, index);
  }
  void answer(std::span<const Target> targets, const Allowed* allowed,
              std::string_view count_of) override {
    inner_.answer(targets, allowed, count_of);
  }
  void refused(std::string_view error, std::string_view expectation) override {
    inner_.refused(error, expectation);
  }
  bool forgiving() const override { return inner_.forgiving(); }
  void shown(const std::string& line, bool starts_question) override {
    inner_.shown(line, starts_question);
  }
  void count_wanted(std::int64_t want) override { inner_.count_wanted(want); }
  bool answer_list(Array<double>& list, std::string_view count_of) override {
    return inner_.answer_list(list, count_of);
  }
  bool sizes_lists() const override { return inner_.sizes_lists(); }

  std::vector<Asked> asked;

 private:
  Dialogue& io_;
  AnswerSource& inner_;
};

}  // namespace textio
