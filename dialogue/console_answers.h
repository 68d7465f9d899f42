#pragma once
/// Answers read from the console's input: as a pipe gives them, or as a
/// person at a terminal types them. A run reads here unless a mode gives
/// its walk another answer source.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/record_sink.h"

namespace textio {

class AnswerTable;
struct Dialogue;

/// Each answer read as the reader takes it: a value that cannot be read
/// stops the run, a refused one is answered by the question's error line
/// and asked again. Answers replayed unseen come from another source
/// (ChainAnswers), which ends the walk at a refused one.
class ConsoleAnswers : public AnswerSource {
 public:
  explicit ConsoleAnswers(Dialogue& io) : io_(io) {}

  /// Each answer line starts as the table's answer to its question, for
  /// the person to keep or edit; one the question would not take starts
  /// empty.
  void prefill_from(const AnswerTable* table) { prefill_ = table; }

  void asking(const Question& q, std::int32_t index) override;
  void answer(std::span<const Target> targets, const Allowed* allowed,
              std::string_view count_of) override;
  void refused(std::string_view error, std::string_view expectation) override;

 protected:
  /// Offers the waiting pre-filled answer to the line about to be read.
  void offer_prefill(std::span<const Target> targets, const Allowed* allowed);

  Dialogue& io_;

 private:
  const AnswerTable* prefill_ = nullptr;
  std::string prefill_text_;
  bool prefill_waiting_ = false;
};

/// A person at a terminal (standard input and output both terminals): a
/// slip (an answer that cannot be read, text left over) asks again instead
/// of stopping, likely slips that are taken are warned of, a line that
/// leaves an answer short says so, and Ctrl-C names the question.
class TerminalAnswers final : public ConsoleAnswers {
 public:
  explicit TerminalAnswers(Dialogue& io);

  void answer(std::span<const Target> targets, const Allowed* allowed,
              std::string_view count_of) override;
  bool forgiving() const override;
  void shown(const std::string& line, bool starts_question) override;

 private:
  /// The prompt lines of the question being asked, as last shown, to show
  /// again when a slip asks it again whole.
  std::vector<std::string> shown_;
};

}  // namespace textio
