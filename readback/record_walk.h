#pragma once
/// Reading a file back as a walk of the sections' own questions: each
/// question takes its answer from the record at its place in the file
/// (FileRecords as the walk's answer source), and each record the walk then
/// writes is matched with the one the answer came from (FileRecords as its
/// record sink). Where a record is not the next question's own, a rule on
/// the question's description says where its answer stands (a keyword that
/// shows it, a list whose length is a count no record holds, ...).

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/dialogue.h"
#include "dialogue/record_sink.h"
#include "readback/record_source.h"

namespace sections {

class FileRecords final : public textio::AnswerSource, public textio::RecordSink {
 public:
  /// console: the walk's, which shows nothing of a file read back (each
  /// question's lines are dropped as the next is asked).
  FileRecords(RecordSource& b, textio::Console& console) : b_(b), console_(console) {}

  // -- answers
  void asking(const Question& q, std::int32_t index) override;
  void answer(std::span<const textio::Target> targets, const textio::Allowed* allowed,
              std::string_view count_of) override;
  [[noreturn]] void refused(std::string_view error, std::string_view expectation) override;
  void count_wanted(std::int64_t want) override { want_ = want; }
  bool answer_list(Array<double>& list, std::string_view count_of) override;
  bool sizes_lists() const override { return true; }

  /// The walk of a section is over: a commit still owed is made, and a
  /// count still held gets its fallback.
  void end();

  // -- records
  void key(std::string_view keyword) override;
  void int32(std::int32_t v) override;
  void int64(std::int64_t v) override;
  void reals(std::span<const double> v) override;
  void real_list(std::span<const double> v) override;
  void int_list(std::span<const std::int32_t> v) override;
  void name(const Name& v) override;
  void empty() override;
  std::size_t records() const override { return b_.line(); }
  void warn(std::string_view text) override { b_.warn(std::string(text)); }
  void reading(std::string text) override { b_.reading(std::move(text)); }
  void derived(const textio::Derived& what, std::int64_t value) override {
    b_.derived(what, value);
  }
  void repeats(const Question& q, std::string listed) override {
    repeated_ = &q;
    repeated_listed_ = std::move(listed);
  }

 private:
  /// What a record taken for an answer holds, and its line: the walk must
  /// write the same there, record for record.
  struct Took {
    textio::Record kind = textio::Record::empty;
    std::size_t line = 0;
    std::int64_t whole = 0;    ///< an integer record's value
    std::string_view keyword;  ///< a key record's keyword
    Name name;                 ///< a name record's name
    std::size_t count = 0;     ///< a real record's values, a list's length
    std::array<double, 4> reals{};
  };
  /// A record was taken for the answer being read.
  void took(Took t);
  void took_key(std::string_view keyword);
  void took_int(std::int64_t v, textio::Record kind = textio::Record::int32);
  void took_list(textio::Record kind, std::size_t count);
  /// A record the walk writes must match a record an answer took before
  /// (else the walk writes what no answer read: a fault of the rules),
  /// and hold what it held: else the record there is out of place, that
  /// line's fault. The record taken is handed back.
  Took taken_before(textio::Record kind);
  /// The record written differs from the one taken there.
  [[noreturn]] void differs(const Took& t, std::string written) const;
  std::deque<Took> took_;
  /// Counts the record written; once every record taken is written, the
  /// answers so far are sure.
  void written();
  /// The record the walk writes is an earlier answer again (repeats):
  /// the file must hold the same value there.
  void take_repeated(const Name& v);

  RecordSource& b_;
  textio::Console& console_;
  const Question* q_ = nullptr;
  std::int32_t index_ = 0;
  std::size_t taken_ = 0;    ///< records taken for answers
  std::size_t written_ = 0;  ///< records the walk wrote
  std::string last_found_;   ///< the last answer, as a refusal names it
  /// A list taken early, its length answering a count that no record
  /// holds; its own question takes it next.
  const Question* held_for_ = nullptr;
  Array<double> held_;
  /// The next record repeats an earlier answer, asked by no question.
  const Question* repeated_ = nullptr;
  std::string repeated_listed_;
  /// Answers a key record showed (ShownByKey): their own records are taken
  /// before the record of the question each names.
  struct Shown {
    const Question* q;
    std::int32_t value;
  };
  std::vector<Shown> shown_;
  /// The count the next counted list must hold, as given (count_wanted).
  std::optional<std::int64_t> want_;
  /// q's list, whose length the count as given (count_wanted, else room)
  /// must be; room: what the answer can hold.
  Array<double> counted_list(const Question& q, std::size_t room, std::string_view count_of);
  /// Takes the records of the answers shown that stand before q's record.
  void take_shown_before(const Question& q);
  /// How a listing reads q's answer v by the menu its prompt writes (none: "").
  static std::string named_reading(const Question& q, std::int32_t v);

  /// Before an answer's record is taken: a commit put off for a record
  /// written again, then that record when it still waits.
  void settle();
  /// The integer record that writes again_'s answer again, taken now;
  /// asked_before: the question asked between its keyword and it.
  void take_again(const Question* asked_before);
  /// A yes its keyword showed, whose integer record is still to be taken:
  /// right after the keyword, or at the next answer's record.
  const Question* again_ = nullptr;
  /// A commit put off: the keyword and its record written again go together.
  bool owed_ = false;
  /// A count held until a list shows it (Question::shown_by_list), its
  /// answer's place, and whether a list showed it.
  const Question* held_count_ = nullptr;
  std::int32_t* held_target_ = nullptr;
  bool count_shown_ = false;
};

/// A walk over the records of b: a dialogue that shows nothing, takes its
/// answers from the records and checks the records it writes against them.
struct RecordWalk {
  explicit RecordWalk(RecordSource& b);
  textio::Dialogue io;
  FileRecords records;
};

/// Reads back records by the questions ask walks over them: a record no
/// rule of its question places is refused at its line.
void read_walk(RecordSource& b, const std::function<void(textio::Dialogue&)>& ask);

/// Reads back the records of section s (one of kOrder) by walking its
/// questions over them.
void read_section(Section s, Answers& a, RecordSource& b);

}  // namespace sections
