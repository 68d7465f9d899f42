#pragma once
/// The answers that write an options file again, given out only once the
/// records they write are known to stand in the file: a file read back up to
/// where a run stopped must give the answers of that run and no more.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dialogue/answer_table.h"
#include "dialogue/question_description.h"
#include "records/record_reader.h"
#include "sections/answers.h"

namespace sections {

/// Receives answer text, in pieces, in the order the wizard reads it.
class AnswerSink {
 public:
  virtual ~AnswerSink() = default;
  virtual void answers(std::string_view) {}
  /// The answer on line `line` of the text given (counted from 0) is a
  /// count the file leaves free: no list showed it, so its value stands for
  /// nothing the file holds. A revision keeps it only while no list asked
  /// after it would show it.
  virtual void free_answer(std::size_t /*line*/) {}
  /// The answer on line `line` (counted as above) answers q (index: its
  /// place in a loop, 0 outside one): the reading names each answer by its
  /// question as it reads it, so no walk over the answers is needed for that.
  virtual void answer_key(std::size_t /*line*/, const textio::Question& /*q*/,
                          std::int32_t /*index*/) {}
  /// The list answered on line `line` (counted as above) can be read again
  /// from its record at `at`: a sink that keeps it so returns true, and the
  /// line is given empty, the list's text never made.
  virtual bool placed_answer(std::size_t /*line*/, const textio::LineReader::Place& /*at*/) {
    return false;
  }
  /// Whether the sink keeps each answer as the values it holds (answer_value()).
  virtual bool keeps_values() const { return false; }
  /// The answer on line `line` (counted as above) as its values, and where
  /// they came from, given as it is read: it stands once answers() has
  /// given its line out.
  virtual void answer_value(std::size_t /*line*/, textio::TypedAnswer /*answer*/) {}
  /// The list answered on line `line` (counted as above) is the one whose
  /// values the sink was given last as they were read (Listener::
  /// shown_values): a sink that answers it with them returns true, and the
  /// line is given empty, the list's text not made again.
  virtual bool shown_answer(std::size_t /*line*/) { return false; }
};

/// Answers as a reading of the records gives them. The reader says when it
/// takes a record (record_taken) and when the answers given so far write
/// every record taken (commit); the log decides from that which answers are
/// sure.
class AnswerLog {
 public:
  /// With enabled false no answer text is made (listing and checking); the
  /// records taken and committed are still followed.
  AnswerLog(AnswerSink& out, bool enabled);
  /// With record_form, a list of reals read from a record is answered with
  /// the record's own digits (record_text) instead of the shortest form:
  /// no number is formatted again, for answers only replayed, not shown.
  AnswerLog(AnswerSink& out, bool enabled, bool record_form);

  /// Where a list record's text goes as it is read, or null when the
  /// answers are not in record form.
  std::string* record_text() { return enabled_ && record_form_ ? &record_text_ : nullptr; }
  /// record_text holds the record of these values: their answer takes it.
  void record_text_of(std::span<const double> values) {
    record_values_ = values.data();
    record_count_ = values.size();
    placed_ = false;
    shown_ = false;
  }
  /// These values went to the sink as they were read: their answer may be
  /// left to it (AnswerSink::shown_answer).
  void shown_values_of(std::span<const double> values) {
    record_values_ = values.data();
    record_count_ = values.size();
    placed_ = false;
    shown_ = true;
  }
  /// Answers in record form are made: a list's answer may be read again
  /// from its record rather than held (record_place_of).
  bool record_form() const { return enabled_ && record_form_; }
  /// A list's answer may be its record's place (AnswerSink::answer_at)
  /// without the answers being in record form: a list the sink does not
  /// take so is answered in the shortest form.
  void offer_places() { offer_places_ = true; }
  /// Whether a list's record place is wanted (record_place_of).
  bool places() const { return enabled_ && (record_form_ || offer_places_); }
  /// The record of these values stands at `at`: their answer is read again
  /// from there when it is given, so a long list's text is never held.
  void record_place_of(const textio::LineReader::Place& at, std::span<const double> values) {
    record_values_ = values.data();
    record_count_ = values.size();
    record_at_ = at;
    placed_ = true;
    shown_ = false;
  }

  /// The answers given next come from the record at this line; implied:
  /// from the records that are not there.
  void from_line(std::size_t line, bool implied = false) {
    from_line_ = line;
    implied_ = implied;
  }

  /// The question whose answers are given next.
  void asking(const textio::Question& q, std::int32_t index) {
    asking_ = &q;
    index_ = index;
  }

  /// A record was taken: the answers that write it are still to come.
  void record_taken() { records_open_ = true; }
  /// The records taken so far are all written by the answers given so far:
  /// a run can stop here, and these answers go out.
  void commit();
  /// Every record taken is written by the answers committed: a file that
  /// ends here is one a run can leave.
  bool covered() const { return !records_open_; }
  /// The file ends where a run can stop: a held answer gets its fallback.
  void file_ended();

  void answer(std::int64_t v);
  void answer(i32 v) { answer(std::int64_t{v}); }
  void answer(double v);
  void answer(const Name& v);
  /// A list's answer line; a long one goes out in pieces.
  void answer(std::span<const double> values);
  void answer(std::span<const i32> values);

  /// An answer whose value only a later record shows: its place among the
  /// answers is kept until fill_held gives it. Should the file end first,
  /// fallback stands there. It is held right after the record it comes
  /// before is taken, so once filled it is as sure as the answers before it.
  void hold_answer(std::int64_t fallback);
  void fill_held(std::int64_t value);
  /// No record shows the held answer's value: the fallback stands there, an
  /// answer the file leaves free.
  void fill_held_with_fallback();

  /// Answers of long lists go out in pieces of about this size.
  static constexpr std::size_t kPiece = 64 * 1024;

 private:
  void give(std::string& text);
  /// text ends an answer line: its line end, then out.
  void give_line(std::string& text);
  /// A list's answer line after text, in pieces of about kPiece.
  template <class T, class Append>
  void give_list(std::string& text, std::span<const T> list, Append append);

  /// The next answer line is line `line`: its question goes out.
  void keyed(std::size_t line) {
    if (enabled_ && asking_ != nullptr) out_.answer_key(line, *asking_, index_);
  }

  /// Hands the answer on line `line` to a sink that keeps values.
  void value(std::size_t line, textio::TypedAnswer::Value v);

  AnswerSink& out_;
  bool enabled_;
  bool values_ = false;  ///< the sink keeps answers as values
  std::size_t from_line_ = 0;
  bool implied_ = false;
  const textio::Question* asking_ = nullptr;
  std::int32_t index_ = 0;
  bool record_form_ = false;
  bool offer_places_ = false;
  std::string record_text_;
  const double* record_values_ = nullptr;
  std::size_t record_count_ = 0;
  textio::LineReader::Place record_at_;
  bool placed_ = false;  ///< record_at_, not record_text_, holds the list's answer
  bool shown_ = false;   ///< the sink was given the values, not record_text_
  /// Answer lines given so far, a held one counted where it stands.
  std::size_t lines_ = 0;
  /// Records were taken that no commit covers yet: the answers given now
  /// write them, so they go out at once (after those waiting).
  bool records_open_ = false;
  /// Answers given while every record taken was covered: they write no
  /// record read so far, and go out only when one they write is read.
  std::string waiting_;
  /// An answer held for a value a later record shows, and every answer
  /// given after it, which must not go out before it.
  struct Held {
    bool active = false;
    std::string text;           ///< the answers around the held one
    std::size_t place = 0;      ///< where in text the held answer goes
    std::size_t sure = 0;       ///< how much of text is known to write records
    std::int64_t fallback = 0;  ///< given when the file ends first
    std::size_t line = 0;       ///< the held answer's line among all given
  } held_;
};

}  // namespace sections
