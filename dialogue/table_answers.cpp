#include "dialogue/table_answers.h"

#include <algorithm>
#include <utility>

#include "dialogue/stand_in.h"
#include "dialogue/tried_answers.h"
#include "reader/forgiving.h"
#include "records/placed_list.h"

namespace textio {

TableAnswers::TableAnswers(Dialogue& io, const AnswerTable& table,
                           const std::map<std::string, TypedAnswer>& settings, Missing missing)
    : io_(io), table_(table), when_missing_(missing), settings_(settings) {
  io.in.keep_dropped = true;
}

void TableAnswers::check_last() const {
  /// Past a missing answer the walk only looks for the rest.
  if (!text_read_ || asked_.empty() || !missing_.empty()) return;
  refuse_untaken(io_.in, asked_.back());
}

void TableAnswers::miss(const Asked& a) {
  if (when_missing_ == Missing::ends_walk) throw Unanswered{a.question, a.index};
  const bool known = std::any_of(missing_.begin(), missing_.end(), [&](const Asked& m) {
    return m.question == a.question && m.index == a.index;
  });
  if (!known) missing_.push_back(a);
  /// Past a missing answer nothing is written: the walk only looks for the
  /// rest, and a stand-in's name is as good as any.
  io_.world = &every_file_there();
}

void TableAnswers::asking(const Question& q, std::int32_t index) {
  check_last();
  text_read_ = false;
  if (!asked_.empty() && asked_.back().question == &q && asked_.back().index == index) {
    /// Asked again right away: the answer was refused, whatever line the
    /// question wrote for that. A stand-in is followed by the next; an
    /// answer given would be refused again.
    if (stand_ins_ >= 0) {
      if (!just_refused_) ++stand_ins_;
      just_refused_ = false;
      return;
    }
    if (!missing_.empty()) {
      stand_ins_ = 0;
      return;
    }
    throw Refused{&q, index, "the question refuses it"};
  }
  asked_.push_back(Asked{&q, index, io_.section});
  if (free_.question != nullptr && free_.section != io_.section) free_ = Asked{};
  const std::string key = key_name(q, index);
  answer_ = nullptr;
  if (const auto it = settings_.find(key); it != settings_.end()) {
    used_.insert(key);
    answer_ = &it->second;
  } else {
    answer_ = table_.find(q, index);
  }
  stand_ins_ = -1;
  if (answer_ == nullptr || answer_->empty()) {
    answer_ = nullptr;
    miss(asked_.back());
    stand_ins_ = 0;
  } else if (answer_->origin.kind == Origin::Kind::free) {
    free_ = asked_.back();
  }
  taken_.push_back(answer_);
}

bool TableAnswers::has(const Question& q, std::int32_t index) const {
  return settings_.contains(key_name(q, index)) || table_.find(q, index) != nullptr;
}

void TableAnswers::read_text(std::string text, std::span<const Target> targets) {
  text_ = std::move(text);
  io_.in.replay_first(text_);
  read_answer(io_.in, targets);
}

void TableAnswers::answer(std::span<const Target> targets, const Allowed* allowed,
                          std::string_view) {
  text_read_ = false;
  just_refused_ = false;
  if (stand_ins_ >= 0) {
    std::optional<std::string> s = stand_in(targets, allowed, stand_ins_);
    if (!s) throw StandInsRefused{};
    read_text(std::move(*s), targets);
    return;
  }
  if (fill_targets(*answer_, targets)) return;
  if (!missing_.empty()) {
    /// Past a missing answer, values that do not fit what a stand-in led
    /// to are no fault of theirs: a stand-in takes their place.
    stand_ins_ = 0;
    answer(targets, allowed, {});
    return;
  }
  /// Typed as text, or values the fields do not take as they are (a list
  /// of another length than its count now asks): read as the wizard reads
  /// the line, with its verdict.
  text_read_ = true;
  read_text(answer_text(*answer_) + "\n", targets);
}

void TableAnswers::refused(std::string_view error, std::string_view) {
  if (stand_ins_ < 0 && missing_.empty()) throw Refused{io_.asking, io_.index, std::string(error)};
  /// A stand-in is followed by the next; past a missing answer, a given
  /// one the question refuses (for what a stand-in led to) by stand-ins.
  stand_ins_ = stand_ins_ < 0 ? 0 : stand_ins_ + 1;
  just_refused_ = true;
}

bool TableAnswers::answer_list(Array<double>& list, std::string_view) {
  if (free_.question != nullptr && free_.section == io_.section) {
    miss(free_);
    free_ = Asked{};
  }
  if (answer_ == nullptr || stand_ins_ >= 0) return false;
  if (const auto* in = std::get_if<ListInRecord>(&answer_->value))
    return in->count == list.size() && list_values_at(in->at, list.span());
  if (const auto* v = std::get_if<std::vector<double>>(&answer_->value);
      v && v->size() == list.size()) {
    std::copy(v->begin(), v->end(), list.span().begin());
    return true;
  }
  return false;
}

}  // namespace textio
