#pragma once
/// Where a walk of the questions puts its records, and where its answers
/// come from when no one types them. A plain run writes to the options
/// file and reads the console; reading a file back is the same walk with
/// the file's records answering and a sink that checks every record the
/// walk writes against the one at its place in the file.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dialogue/question_description.h"
#include "reader/reader.h"
#include "text/array.h"
#include "text/name.h"

namespace textio {

/// The records a walk writes, each as what it holds (not its bytes).
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  virtual void key(std::string_view keyword) = 0;
  virtual void int32(std::int32_t v) = 0;
  virtual void int64(std::int64_t v) = 0;
  /// One to four doubles on one record.
  virtual void reals(std::span<const double> v) = 0;
  virtual void real_list(std::span<const double> v) = 0;
  virtual void int_list(std::span<const std::int32_t> v) = 0;
  virtual void name(const Name& v) = 0;
  virtual void empty() = 0;
  /// The line of the last record written (its place in the file).
  virtual std::size_t records() const = 0;
  /// q is asked next: its answer's records, and the likely slips it
  /// shows, come after.
  virtual void asking(const Question& q) { (void)q; }
  /// A likely slip the last answer shows.
  virtual void warn(std::string_view text) { (void)text; }
  /// Lines the wizard wrote after an answer of q (note()).
  virtual void note(const Question& q, const Note& n) {
    (void)q;
    (void)n;
  }
  /// How a person reads the last answer's record, where it says more than
  /// the number.
  virtual void reading(std::string text) { (void)text; }
  /// A value the answers imply and no record holds.
  virtual void derived(const Derived& what, std::int64_t value) {
    (void)what;
    (void)value;
  }
  /// The next record writes an earlier answer again where no question asks
  /// for it: q describes it (its field, and as its subject what it must
  /// hold), `listed` is how a listing names it.
  virtual void repeats(const Question& q, std::string listed) {
    (void)q;
    (void)listed;
  }
};

/// Answers that come from somewhere other than the console.
class AnswerSource {
 public:
  virtual ~AnswerSource() = default;
  /// q is asked next (index: its place in a loop, 0 outside one).
  virtual void asking(const Question& q, std::int32_t index) = 0;
  /// Fills targets with the answer of the question asked; allowed: the
  /// values of a choice. `count_of` names what sets a list's length, for
  /// a list whose length is not what was asked.
  virtual void answer(std::span<const Target> targets, const Allowed* allowed,
                      std::string_view count_of) = 0;
  /// The walk refuses the answer given. error: the line the wizard writes;
  /// expectation: what a record at that place must be, where the walk
  /// says it (else the source words it). A source that returns has the
  /// question asked again; the others end the walk.
  virtual void refused(std::string_view error, std::string_view expectation) = 0;
  /// A person at a terminal answers: slips ask again, likely ones are
  /// warned of, writing over a file is confirmed.
  virtual bool forgiving() const { return false; }
  /// A prompt line went out; starts_question: the first of a question's.
  virtual void shown(const std::string& line, bool starts_question) {
    (void)line;
    (void)starts_question;
  }
  /// The list asked next holds want values, as the answers give the count
  /// (a count below 1: none), for a fault to name it as given.
  virtual void count_wanted(std::int64_t want) { (void)want; }
  /// A list asked into an array, which the source may fill itself (a
  /// counted list at the length it finds, or one whose length a held count
  /// waits for; a list read from where its record stands): true when it
  /// answered it so, false to have it answered as any other.
  virtual bool answer_list(Array<double>& list, std::string_view count_of) {
    (void)list;
    (void)count_of;
    return false;
  }
  /// The source gives each list at the length its own values have (a
  /// file's record): the array a section makes for it takes no memory by
  /// its count alone (list_array).
  virtual bool sizes_lists() const { return false; }
};

}  // namespace textio
