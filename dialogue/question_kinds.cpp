#include "dialogue/question_kinds.h"

#include "console/last_words.h"
#include "dialogue/question_lines.h"
#include "dialogue/write_record.h"
#include "reader/forgiving.h"
#include "records/records.h"

namespace textio {

void refuse(Dialogue& io, std::string_view error) { refuse(io, error, {}); }

void refuse(Dialogue& io, std::string_view error, std::string_view expectation) {
  if (io.source != nullptr) io.source->refused(error, expectation);
  /// Answers replayed unseen that are refused would leave the person
  /// answering questions they never saw asked.
  if (io.out.quiet) throw Refused{io.asking, io.index, std::string(error)};
  remark(io, error);
}

void begin(Dialogue& io, const Question& q, std::int32_t index) {
  io.asking = &q;
  io.index = index;
  io.number_shown = 0;
  io.offered.clear();
  /// Logged while answers are tried or replayed unseen, not once a person
  /// answers (a loop of questions may be long).
  if (io.asked_log != nullptr && (io.source != nullptr || io.out.quiet))
    io.asked_log->push_back(Asked{&q, index, io.section});
  if (io.records != nullptr) io.records->asking(q);
  if (io.source != nullptr) return io.source->asking(q, index);
  if (io.prefill != nullptr) {
    const std::string* text = io.prefill->answer(q, index);
    std::string_view line = text != nullptr ? std::string_view(*text) : std::string_view{};
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    io.prefill_text.assign(line);
    io.prefill_waiting = true;
  }
}

namespace {

/// Whether the targets would take text as a typed answer, exactly: read
/// whole, nothing left over, no name cut, and allowed when given. The
/// targets themselves are not touched.
bool would_take(std::string_view text, std::span<const Target> targets, const Allowed* allowed) {
  if (text.empty()) return false;
  HeldValues held(targets);
  std::string line(text);
  line += '\n';
  Input in(line, line.size(), nullptr);
  bool taken = false;
  try {
    read_answer(in, targets);
    taken = !in.dropped_text && !in.name_cut;
    if (taken && allowed != nullptr && targets.size() == 1) {
      if (const auto* v = std::get_if<std::span<std::int32_t>>(&targets[0]); v && v->size() == 1)
        taken = allowed->contains((*v)[0]);
    }
  } catch (const Stop&) {
    taken = false;
  }
  held.restore(targets);
  return taken;
}

/// Tells the person what went wrong, then asks the question again whole.
void ask_again(Dialogue& io, const std::vector<std::string>& why) {
  for (const std::string& line : why) io.out.put_line(make_line(line));
  for (const std::string& line : io.shown) io.out.put_line(line);
}

}  // namespace

void new_question_shown(Dialogue& io) {
  io.shown.clear();
  set_last_question(as_seen(io.question), io.section);
}

void forgive(Dialogue& io) {
  io.forgiving = true;
  io.in.keep_dropped = true;
  io.in.on_wait = [&io](std::size_t given, std::size_t wanted) {
    if (io.out.quiet) return;
    if (given == 0) {
      /// An empty line: the question is still waiting for its answer.
      io.out.put_line(io.question);
      return;
    }
    const std::size_t left = wanted - given;
    io.out.put_line(make_line(std::to_string(left) + (left == 1 ? " more value" : " more values") +
                              " wanted: " + std::to_string(given) + " of " +
                              std::to_string(wanted) + " given."));
  };
}

void read_targets(Dialogue& io, std::span<const Target> targets, const Allowed* allowed) {
  if (io.source != nullptr) {
    io.source->answer(targets, allowed, io.count_of);
    io.between_questions = true;
    return;
  }
  if (io.prefill_waiting) {
    /// An old answer the question would not take comes up empty.
    io.prefill_waiting = false;
    io.in.prefill(would_take(io.prefill_text, targets, allowed) ? std::string_view(io.prefill_text)
                                                                : std::string_view{});
  }
  if (!io.forgiving || io.out.quiet) {
    read_answer(io.in, targets);
    io.between_questions = true;
    return;
  }
  const HeldValues held(targets);
  for (;;) {
    std::vector<std::string> why;
    try {
      read_answer(io.in, targets);
      why = not_taken(io.in, targets);
    } catch (const Stop& stop) {
      if (stop.cause != Cause::bad_answer) throw;
      discard_line(io.in);
      why.push_back(unreadable(stop, targets));
    }
    if (why.empty()) break;
    held.restore(targets);
    ask_again(io, why);
  }
  io.between_questions = true;
}

void prompt(Dialogue& io, const Question& q, std::int32_t number) {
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
  io.offered.assign(offered.begin(), offered.end());
  choose(io, q, field, q.allowed);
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
    say(io, prompt);
    read(io, file_name);
    if (io.world->exists(file_name)) return;
    refuse(io, "Invalid File Name");
  }
}

void ask_existing_file(Dialogue& io, Name& file_name, std::string_view prompt) {
  ask_existing_name(io, file_name, prompt);
  name_record(io, file_name);
}

void ask_name(Dialogue& io, Name& field, std::string_view prompt) {
  say(io, prompt);
  read(io, field);
}

}  // namespace textio
