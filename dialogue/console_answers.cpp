/*
 * Reads answers from the console in two ways. asking() looks up an old answer, and the first
 * answer() after it offers that text to the input as an editable start, once a trial read has
 * shown that the question takes it. The plain source then reads once and lets a Stop pass. The
 * terminal source loops: it reads, checks, and on a slip restores the targets, says why and
 * repeats the prompt lines that shown() gathered.
 */
#include "dialogue/console_answers.h"

#include "console/last_words.h"
#include "dialogue/answer_table.h"
#include "dialogue/dialogue.h"
#include "dialogue/question_kinds.h"
#include "reader/forgiving.h"

namespace textio {

namespace {

/// Whether the targets would take text as a typed answer (untaken). The
/// targets themselves are not touched.
bool would_take(std::string_view text, std::span<const Target> targets, const Allowed* allowed) {
  if (text.empty()) return false;
  HeldValues held(targets);
  std::string line(text);
  line += '\n';
  // The trial input holds this one line, so a short answer runs out and stops: "1 2" for three
  // values is not taken.
  Input in(line, line.size(), nullptr);
  in.keep_dropped = true;
  bool taken = false;
  try {
    read_answer(in, targets);
    taken = untaken(in, targets, allowed) == Untaken::no;
  } catch (const Stop&) {
    taken = false;
  }
  held.restore(targets);
  return taken;
}

}  // namespace

void ConsoleAnswers::asking(const Question& q, std::int32_t index) {
  if (prefill_ == nullptr) return;
  const TypedAnswer* a = prefill_->find(q, index);
  prefill_text_ = a != nullptr ? answer_text(*a) : std::string();
  prefill_waiting_ = true;
}

void ConsoleAnswers::offer_prefill(std::span<const Target> targets, const Allowed* allowed) {
  // One offer for each asking(): when a refused question is read again, its line is not filled a
  // second time.
  if (!prefill_waiting_) return;
  /// An old answer the question would not take comes up empty.
  prefill_waiting_ = false;
  io_.in.prefill(would_take(prefill_text_, targets, allowed) ? std::string_view(prefill_text_)
                                                             : std::string_view{});
}

void ConsoleAnswers::answer(std::span<const Target> targets, const Allowed* allowed,
                            std::string_view) {
  offer_prefill(targets, allowed);
  read_answer(io_.in, targets);
}

void ConsoleAnswers::refused(std::string_view error, std::string_view) { remark(io_, error); }

TerminalAnswers::TerminalAnswers(Dialogue& io) : ConsoleAnswers(io) {
  io.in.keep_dropped = true;
  io.in.on_wait = [&io](std::size_t given, std::size_t wanted) {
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

void TerminalAnswers::answer(std::span<const Target> targets, const Allowed* allowed,
                             std::string_view) {
  offer_prefill(targets, allowed);
  // Held once, before the first try, so every retry starts from the values the caller passed in:
  // with 7 8 9 10 held, a failed "3 x 5" and then "/" leaves 7 8 9 10.
  const HeldValues held(targets);
  for (;;) {
    std::vector<std::string> why;
    try {
      read_answer(io_.in, targets);
      why = not_taken(io_.in, targets);
    } catch (const Stop& stop) {
      // Other causes, such as the end of input, must leave the loop, since asking again could not
      // mend them.
      if (stop.cause != Cause::bad_answer) throw;
      // Without this the next try would go on with the rest of the bad line, such as the 5 in "3 x
      // 5".
      discard_line(io_.in);
      why.push_back(unreadable(stop, targets));
    }
    if (why.empty()) return;
    held.restore(targets);
    /// Tells the person what went wrong, then asks the question again whole.
    for (const std::string& line : why) io_.out.put_line(make_line(line));
    for (const std::string& line : shown_) io_.out.put_line(line);
  }
}

bool TerminalAnswers::forgiving() const { return true; }

void TerminalAnswers::shown(const std::string& line, bool starts_question) {
  if (starts_question) {
    shown_.clear();
    set_last_question(as_seen(io_.question), io_.section);
  }
  shown_.push_back(line);
}

}  // namespace textio
