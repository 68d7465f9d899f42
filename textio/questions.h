#pragma once
/// The question kinds. Each writes its prompt lines, reads the answer and,
/// for refused answers, writes the error line and asks again, showing all
/// prompt lines again or none.

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <string_view>

#include "textio/array.h"
#include "textio/dialogue.h"
#include "textio/line.h"
#include "textio/name.h"
#include "textio/reader.h"

namespace textio {

enum class Again { all, none };

/// The accepted values of a choice question: lo to hi.
struct Allowed {
  std::int32_t lo;
  std::int32_t hi;
  bool contains(std::int32_t v) const { return lo <= v && v <= hi; }
};
inline constexpr Allowed kYesNo{0, 1};
inline constexpr Allowed at_least(std::int32_t lo) {
  return {lo, std::numeric_limits<std::int32_t>::max()};
}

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
  read_values(io.in, fields...);
  io.between_questions = true;
}
template <class T>
void read(Dialogue& io, Array<T>& array) {
  const Target t = target(array.span());
  read_answer(io.in, std::span<const Target>(&t, 1));
  io.between_questions = true;
}

template <class... Items>
void say(Dialogue& io, const Items&... items) {
  const std::string line = make_line(items...);
  if (io.between_questions) {
    io.question = line;
    io.between_questions = false;
  }
  io.out.put_line(line);
}

}  // namespace textio
