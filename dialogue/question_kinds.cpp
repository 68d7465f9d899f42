/*
 * Runs the wizard's questions: begin() notes the current question and tells the record sink and
 * the source, then lines go out through say() and answers come in through read_targets(). Those
 * two share between_questions: a read sets it, and the next say() clears it and keeps its line as
 * the question's start. Choices and existing names loop until an answer is accepted, passing
 * through refuse() after a bad one.
 */
#include "dialogue/question_kinds.h"

#include "dialogue/question_lines.h"
#include "dialogue/write_record.h"
#include "records/records.h"

namespace textio {

void refuse(Dialogue& io, std::string_view error) { refuse(io, error, {}); }

void refuse(Dialogue& io, std::string_view error, std::string_view expectation) {
  io.source->refused(error, expectation);
}

void begin(Dialogue& io, const Question& q, std::int32_t index) {
  io.asking = &q;
  io.index = index;
  io.number_shown = 0;
  // Drops the previous question's narrowed menu, which would otherwise be shown for this one.
  io.offered.clear();
  io.records->asking(q);
  io.source->asking(q, index);
}

void read_targets(Dialogue& io, std::span<const Target> targets, const Allowed* allowed) {
  io.source->answer(targets, allowed, io.count_of);
  // Set before the answer is tested, so the first line shown again after a refusal also starts a
  // question.
  io.between_questions = true;
}

void prompt(Dialogue& io, const Question& q, std::int32_t number) {
  // Kept in the dialogue as well as shown, so the number stays known after the lines are written.
  io.number_shown = number;
  for (const std::string& line : terminal_lines(q, number)) say(io, line);
}

namespace {

/// q's choice loop: its lines, then answers read until allowed takes one;
/// a refusal writes q's error line and shows the question again (its lead
/// once only).
void choose(Dialogue& io, const Question& q, std::int32_t& field, Allowed allowed) {
  for (const std::string& line : terminal_lines(q, 0, io.offered)) say(io, line);
  for (;;) {
    const Target t = target(field);
    read_targets(io, std::span<const Target>(&t, 1), &allowed);
    // The read stores the answer in field itself, so that is what gets tested.
    if (allowed.contains(field)) return;
    refuse(io, q.error);
    if (q.again == Again::all)
      for (const std::string& line : terminal_lines(q, 0, io.offered, false)) say(io, line);
  }
}

}  // namespace

void ask_choice(Dialogue& io, const Question& q, std::int32_t& field, Allowed allowed) {
  begin(io, q);
  choose(io, q, field, allowed);
}

void ask_choice(Dialogue& io, const Question& q, std::int32_t& field) {
  ask_choice(io, q, field, q.allowed);
}

void ask_choice(Dialogue& io, const Question& q, std::int32_t& field,
                std::span<const std::int32_t> offered) {
  begin(io, q);
  // Must come after begin(), which clears the list. It narrows only the items shown: the answer is
  // still tested against q.allowed.
  io.offered.assign(offered.begin(), offered.end());
  choose(io, q, field, q.allowed);
}

void ask_existing_name(Dialogue& io, const Question& q, Name& file_name) {
  begin(io, q);
  // Calls the overload without a question, which must not run begin() again.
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
  for (;;) {
    const Target t = target(field);
    read_targets(io, std::span<const Target>(&t, 1), &allowed);
    if (allowed.contains(field)) return;
    refuse(io, error);
    if (again == Again::all)
      for (const std::string_view line : lines) say(io, line);
  }
}

void ask_existing_name(Dialogue& io, Name& file_name, std::string_view prompt) {
  for (;;) {
    // Inside the loop, so the prompt comes back after each refusal; there is no choice of Again
    // here.
    say(io, prompt);
    read(io, file_name);
    if (io.world->exists(file_name)) return;
    refuse(io, "Invalid File Name");
  }
}

void ask_existing_file(Dialogue& io, Name& file_name, std::string_view prompt) {
  ask_existing_name(io, file_name, prompt);
  // Reached only once the name exists, so a refused name leaves no record.
  name_record(io, file_name);
}

void ask_name(Dialogue& io, Name& field, std::string_view prompt) {
  say(io, prompt);
  read(io, field);
}

}  // namespace textio
