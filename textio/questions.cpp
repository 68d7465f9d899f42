/*
 * Runs a question from its catalogue entry: begin notes which one is being asked and supplies a
 * prepared answer if there is one, then a loop shows the lines, reads and tests the answer. A
 * refused answer goes through refuse, which either throws or writes the error and returns so that
 * the loop asks again.
 */
#include "textio/questions.h"

#include "textio/exists.h"
#include "textio/records.h"

namespace textio {

// Returning means that another answer will be read, so the loops below call this and simply carry
// on.
void refuse(Dialogue& io, std::string_view error) {
  /// Answers replayed unseen that are refused would leave the person
  /// answering questions they never saw asked.
  if (io.refusals_stop || io.out.quiet) throw Refused{io.asking, io.index, std::string(error)};
  remark(io, error);
}

// Judges the answer fed to the question before, so begin has to call it before io.fed is replaced.
// Before the first fed question there is nothing to judge.
void check_fed_answer(const Dialogue& io) {
  if (io.fed.question == nullptr) return;
  if (io.in.dropped_text)
    throw Refused{io.fed.question, io.fed.index, "text is left over after the values it takes"};
  if (io.in.name_cut)
    throw Refused{io.fed.question, io.fed.index, "a name longer than the 50 characters a name keeps"};
}

void begin(Dialogue& io, const Question& q, std::int32_t index) {
  io.asking = &q;
  io.index = index;
  /// Logged while answers are tried or replayed unseen, not once a person
  /// answers (a loop of questions may be long).
  if (io.asked_log != nullptr && (io.refusals_stop || io.out.quiet))
    io.asked_log->push_back(Asked{&q, index, io.section});
  // The line offered for editing comes without its newline: "7\n" is offered as "7", and a
  // question with no stored answer gets an empty line.
  if (io.prefill != nullptr) {
    const std::string* text = io.prefill->answer(q, index);
    std::string_view line = text != nullptr ? std::string_view(*text) : std::string_view{};
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    io.in.prefill(line);
  }
  if (io.feed != nullptr) {
    check_fed_answer(io);
    /// A question asked again right away refused its answer, whatever line
    /// it wrote for that: the same answer would be refused again.
    if (io.fed.question == &q && io.fed.index == index)
      throw Refused{&q, index, "the question refuses it"};
    // Recorded before the lookup, for the comparison and the check when the next question begins.
    io.fed = Asked{&q, index, io.section};
    const std::string* text = io.feed->answer(q, index);
    if (text == nullptr) throw Unanswered{&q, index};
    io.in.replay_first(*text);
  }
}

void prompt(Dialogue& io, const Question& q, std::int32_t number) {
  std::size_t rest = 0;
  if (q.numbered) {
    /// A numbered question of one line ends with its number.
    if (q.lines.size() > 1) {
      say(io, q.lines[0], number, q.lines[1]);
    } else {
      say(io, q.lines[0], number);
    }
    // The numbered line has used up the first two texts; for a question of one line, starting at 2
    // skips the loop altogether.
    rest = 2;
  }
  for (std::size_t i = rest; i < q.lines.size(); ++i) say(io, q.lines[i]);
}

void ask_choice(Dialogue& io, const Question& q, std::int32_t& field, Allowed allowed) {
  begin(io, q);
  ask_choice(io, field, q.lines, allowed, q.error, q.again);
}

void ask_choice(Dialogue& io, const Question& q, std::int32_t& field) {
  ask_choice(io, q, field, q.allowed);
}

// Shows other lines than the question's own, while its range and error text still apply.
void ask_choice(Dialogue& io, const Question& q, std::int32_t& field,
                std::span<const std::string_view> shown) {
  begin(io, q);
  ask_choice(io, field, shown, q.allowed, q.error, q.again);
}

void ask_existing_name(Dialogue& io, const Question& q, Name& file_name) {
  begin(io, q);
  ask_existing_name(io, file_name, q.lines[0]);
}

void ask_existing_file(Dialogue& io, const Question& q, Name& file_name) {
  begin(io, q);
  ask_existing_file(io, file_name, q.lines[0]);
}

void ask_name(Dialogue& io, const Question& q, Name& field) {
  begin(io, q);
  ask_name(io, field, q.lines[0]);
}

void ask_choice(Dialogue& io, std::int32_t& field, std::span<const std::string_view> lines,
                Allowed allowed, std::string_view error, Again again) {
  for (const std::string_view line : lines) say(io, line);
  // The field is read into directly, so it holds a refused value until the next answer replaces
  // it.
  for (;;) {
    read(io, field);
    if (allowed.contains(field)) return;
    refuse(io, error);
    if (again == Again::all)
      for (const std::string_view line : lines) say(io, line);
  }
}

void ask_existing_name(Dialogue& io, Name& file_name, std::string_view prompt) {
  for (;;) {
    say(io, prompt);
    read(io, file_name);
    // The assumption is tested first, so the file system is not consulted when it holds.
    if (io.assume_files_exist || exists(file_name)) return;
    refuse(io, "Invalid File Name");
  }
}

void ask_existing_file(Dialogue& io, Name& file_name, std::string_view prompt) {
  ask_existing_name(io, file_name, prompt);
  // Reached only once a name is accepted, so refused names leave no record.
  name_record(io.file, file_name);
}

void ask_name(Dialogue& io, Name& field, std::string_view prompt) {
  say(io, prompt);
  read(io, field);
}

}  // namespace textio
