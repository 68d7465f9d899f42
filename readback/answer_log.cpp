/*
 * Turns typed values into numbered answer lines and hands them to an AnswerSink, as text and,
 * where the sink keeps them, as typed values. Text passes through give(), which sends it on while
 * records_open_ is set and otherwise gathers it in waiting_ until commit() or a later open record
 * releases it. One answer can be held back while its value is unknown; text given after it
 * collects in held_ until fill_held() puts the value in its place. Typed values don't wait: they
 * reach the sink at once, under the same line numbers.
 */
#include "readback/answer_log.h"

#include <charconv>
#include <limits>
#include <utility>

#include "text/answer_text.h"
#include "text/line.h"

namespace sections {

AnswerLog::AnswerLog(AnswerSink& out, bool enabled)
    : out_(out), enabled_(enabled), values_(enabled && out.keeps_values()) {}

AnswerLog::AnswerLog(AnswerSink& out, bool enabled, bool record_form)
    : out_(out),
      enabled_(enabled),
      values_(enabled && out.keeps_values()),
      record_form_(record_form) {}

// The implied mark serves one value only and is cleared here, so the next value counts as read
// from a record again.
void AnswerLog::value(std::size_t line, textio::TypedAnswer::Value v) {
  textio::TypedAnswer a{std::move(v), {}};
  a.origin.kind = implied_ ? textio::Origin::Kind::implied : textio::Origin::Kind::record;
  a.origin.line = from_line_;
  implied_ = false;
  out_.answer_value(line, std::move(a));
}

void AnswerLog::give(std::string& text) {
  if (held_.active) {
    held_.text += text;
    return;
  }
  if (!records_open_) {
    waiting_ += text;
    return;
  }
  // Earlier text must leave first, or the answers would reach the sink out of order.
  if (!waiting_.empty()) {
    out_.answers(waiting_);
    waiting_.clear();
  }
  out_.answers(text);
}

void AnswerLog::commit() {
  records_open_ = false;
  if (held_.active) {
    // Nothing can go out past the unfilled answer, so a commit only notes how much of the held
    // text is now sure.
    held_.sure = held_.text.size();
    return;
  }
  if (!waiting_.empty()) {
    out_.answers(waiting_);
    waiting_.clear();
  }
}

void AnswerLog::file_ended() { fill_held_with_fallback(); }

void AnswerLog::fill_held_with_fallback() {
  if (!held_.active) return;
  const std::int64_t v = held_.fallback;
  const std::size_t line = held_.line;
  // Filling comes first: it sends the value with an ordinary origin, and the value sent next for
  // the same line marks it as free.
  fill_held(v);
  if (values_) {
    textio::TypedAnswer a{std::int64_t{v}, {}};
    a.origin.kind = textio::Origin::Kind::free;
    out_.answer_value(line, std::move(a));
  }
  out_.free_answer(line);
}

// Takes the line number now, so that later answers count on from it although the value comes
// later. No other answer may be held at this point, since held_.text is replaced.
void AnswerLog::hold_answer(std::int64_t fallback) {
  if (!enabled_) return;
  held_.text = std::move(waiting_);
  waiting_.clear();
  held_.place = held_.text.size();
  // Answers waiting behind open records are sure; those waiting for a
  // record are not.
  held_.sure = records_open_ ? held_.text.size() : 0;
  held_.fallback = fallback;
  keyed(lines_);
  held_.line = lines_++;
  held_.active = true;
}

void AnswerLog::fill_held(std::int64_t value) {
  if (!held_.active) return;
  held_.active = false;
  /// Shown by the length of the list just read.
  if (values_) this->value(held_.line, std::int64_t{value});
  std::string s;
  textio::append_int(s, value);
  s += '\n';
  // With "5\n7\n" sure at the hold, place and sure are 4. If "9\n" follows uncommitted and the
  // value is 12, the text becomes "5\n7\n12\n9\n" and sure 7: "5\n7\n12\n" goes out and "9\n"
  // waits.
  held_.text.insert(held_.place, s);
  if (held_.sure >= held_.place) held_.sure += s.size();
  if (held_.sure > 0) out_.answers(std::string_view(held_.text).substr(0, held_.sure));
  // What came after the last commit waits as any unsure answer does.
  waiting_ = held_.text.substr(held_.sure);
  held_.text.clear();
}

void AnswerLog::answer(std::int64_t v) {
  if (!enabled_) return;
  // Must precede give_line, which moves lines_ on to the next answer.
  if (values_) value(lines_, std::int64_t{v});
  std::string s;
  textio::append_int(s, v);
  give_line(s);
}

void AnswerLog::answer(double v) {
  if (!enabled_) return;
  if (values_) value(lines_, std::vector<double>{v});
  std::string s;
  textio::append_real(s, v);
  give_line(s);
}

void AnswerLog::answer(const Name& v) {
  if (!enabled_) return;
  if (values_) value(lines_, v);
  // Always quoted: a quoted name keeps leading blanks, commas, slashes and
  // control characters; its trailing blanks come back as the fill.
  std::string s = textio::quoted_answer(v.trimmed());
  give_line(s);
}

void AnswerLog::answer(std::span<const double> list) {
  if (!enabled_) return;
  if (values_) {
    /// A list whose record can be read again is kept as its place.
    if (placed_ && record_values_ == list.data() && record_count_ == list.size() && !list.empty())
      value(lines_, textio::ListInRecord{record_at_, list.size()});
    else
      value(lines_, std::vector<double>(list.begin(), list.end()));
  }
  std::string s;
  if (shown_ && record_values_ == list.data() && record_count_ == list.size()) {
    // Forgetting the record makes the match good for one answer; a later list at the same address
    // is written from its values.
    record_values_ = nullptr;
    shown_ = false;
    if (out_.shown_answer(lines_)) return give_line(s);
    return give_list(s, list, [](std::string& out, double v) { textio::append_real(out, v); });
  }
  if (placed_ && record_values_ == list.data() && record_count_ == list.size() && !list.empty()) {
    record_values_ = nullptr;
    placed_ = false;
    if (out_.placed_answer(lines_, record_at_)) {
      give_line(s);
      return;
    }
    if (!record_form_)
      return give_list(s, list, [](std::string& out, double v) { textio::append_real(out, v); });
    const std::size_t done = textio::list_fields_text(record_at_, textio::kRealWidth, s, kPiece,
                                                      [this](std::string& piece) {
                                                        give(piece);
                                                        piece.clear();
                                                      });
    /// Bytes that could not be read again: the rest in the shortest form,
    /// which reads back as the same values.
    for (std::size_t i = done; i < list.size(); ++i) {
      if (i > 0) s += ' ';
      textio::append_real(s, list[i]);
      if (s.size() >= kPiece) {
        give(s);
        s.clear();
      }
    }
    give_line(s);
    return;
  }
  if (!shown_ && record_values_ == list.data() && record_count_ == list.size() && !list.empty()) {
    record_values_ = nullptr;
    for (std::size_t at = 0; at < record_text_.size(); at += kPiece) {
      s.assign(record_text_, at, kPiece);
      // The last piece stays in s, so that give_line can end it with the newline.
      if (at + kPiece >= record_text_.size()) break;
      give(s);
    }
    std::string().swap(record_text_);
    give_line(s);
    return;
  }
  give_list(s, list, [](std::string& out, double v) { textio::append_real(out, v); });
}

void AnswerLog::answer(std::span<const i32> list) {
  if (!enabled_) return;
  if (values_) value(lines_, std::vector<std::int32_t>(list.begin(), list.end()));
  std::string s;
  give_list(s, list, [](std::string& out, i32 v) { textio::append_int(out, v); });
}

template <class T, class Append>
void AnswerLog::give_list(std::string& s, std::span<const T> list, Append append) {
  // A long list goes out in pieces of about kPiece bytes, without a newline between them, so it
  // remains one answer line.
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) s += ' ';
    append(s, list[i]);
    if (s.size() >= kPiece) {
      give(s);
      s.clear();
    }
  }
  // A list of no values still takes one answer line, whatever it holds.
  give_line(s);
}

void AnswerLog::give_line(std::string& s) {
  s += '\n';
  keyed(lines_);
  ++lines_;
  give(s);
}

}  // namespace sections
