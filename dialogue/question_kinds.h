#pragma once
/// The question kinds. Each writes its prompt lines, reads the answer and,
/// for refused answers, writes the error line and asks again, showing all
/// prompt lines again or none.

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "dialogue/dialogue.h"
#include "dialogue/question_description.h"
#include "reader/reader.h"
#include "reader/skim.h"
#include "text/array.h"
#include "text/line.h"
#include "text/name.h"

namespace textio {

/// Writes one prompt line of texts and 4-byte integers; the first after an
/// answer starts the next question.
template <class... Items>
void say(Dialogue& io, const Items&... items);
/// Writes a line that belongs to no question: an error after a refused
/// answer, a warning or a note.
template <class... Items>
void remark(Dialogue& io, const Items&... items) {
  io.out.put_line(make_line(items...));
}

/// Reads one answer into targets. While forgiving, an answer that cannot
/// be read or is not read exactly is not taken: the targets get back their
/// values, the person is told why and the question is shown again. allowed:
/// the values a choice question takes, for the pre-filled answer.
void read_targets(Dialogue& io, std::span<const Target> targets, const Allowed* allowed = nullptr);

/// Marks q as the question being asked (index: its place in a loop, 0
/// outside one).
void begin(Dialogue& io, const Question& q, std::int32_t index = 0);

/// Shows q's prompt lines; number stands in the first line of a numbered one
/// (at its end when q has one line).
void prompt(Dialogue& io, const Question& q, std::int32_t number = 0);

/// A refused answer: writes the question's error line, or, where answers
/// replayed from a file are being tried, stops the trial (Refused).
void refuse(Dialogue& io, std::string_view error);
/// The same, where a record at this place in a file read back is faulty
/// for a reason the error line does not say: expectation says what the
/// record must be there.
void refuse(Dialogue& io, std::string_view error, std::string_view expectation);

/// Choice and yes/no questions: reads one integer into field until
/// allowed (q's set unless a narrower one is given) contains it; offers
/// the menu items of the values in `offered` only, where a section shows
/// some of them.
void ask_choice(Dialogue& io, const Question& q, std::int32_t& field);
void ask_choice(Dialogue& io, const Question& q, std::int32_t& field, Allowed allowed);
void ask_choice(Dialogue& io, const Question& q, std::int32_t& field,
                std::span<const std::int32_t> offered);
/// Existing-file question q: reads into file_name until the name exists,
/// then writes its name record.
void ask_existing_file(Dialogue& io, const Question& q, Name& file_name);
/// The same loop without the record, for a name whose record must wait.
void ask_existing_name(Dialogue& io, const Question& q, Name& file_name);
/// Name question: one name, no test.
void ask_name(Dialogue& io, const Question& q, Name& field);

/// Value question: shows q's prompt (number in a numbered one) and reads
/// the fields with no test.
template <class... Fields>
void ask_values(Dialogue& io, const Question& q, Fields&... fields);
template <class... Fields>
void ask_values_numbered(Dialogue& io, const Question& q, std::int32_t number, Fields&... fields);

/// Choice and yes/no questions: reads one integer into field until it is
/// allowed.
void ask_choice(Dialogue& io, std::int32_t& field, std::span<const std::string_view> lines,
                Allowed allowed, std::string_view error, Again again = Again::all);
inline void ask_choice(Dialogue& io, std::int32_t& field,
                       std::initializer_list<std::string_view> lines, Allowed allowed,
                       std::string_view error, Again again = Again::all) {
  ask_choice(io, field, std::span<const std::string_view>(lines.begin(), lines.size()), allowed,
             error, again);
}

/// Existing-file question: reads into file_name until the name exists,
/// then writes its name record.
void ask_existing_file(Dialogue& io, Name& file_name, std::string_view prompt);
/// The same loop without the record, for a name whose record must wait.
void ask_existing_name(Dialogue& io, Name& file_name, std::string_view prompt);

/// Name question: one name, no test.
void ask_name(Dialogue& io, Name& field, std::string_view prompt);

/// Value questions: the section writes the prompt with say(), then reads.
template <class... Fields>
void read(Dialogue& io, Fields&... fields) {
  const Target targets[] = {target(fields)...};
  read_targets(io, targets);
}
template <class T>
void read(Dialogue& io, Array<T>& array) {
  if constexpr (std::is_same_v<T, double>) {
    if (io.source->answer_list(array, io.count_of)) {
      io.between_questions = true;
      return;
    }
  }
  const Target t = target(array.span());
  read_targets(io, std::span<const Target>(&t, 1));
}

template <class... Fields>
void ask_values(Dialogue& io, const Question& q, Fields&... fields) {
  begin(io, q);
  prompt(io, q);
  read(io, fields...);
}
template <class... Fields>
void ask_values_numbered(Dialogue& io, const Question& q, std::int32_t number, Fields&... fields) {
  begin(io, q);
  prompt(io, q, number);
  read(io, fields...);
}

template <class... Items>
void say(Dialogue& io, const Items&... items) {
  const std::string line = make_line(items...);
  if (io.between_questions) {
    io.question = line;
    io.between_questions = false;
    io.source->shown(line, true);
  } else {
    io.source->shown(line, false);
  }
  io.out.put_line(line);
}

}  // namespace textio
