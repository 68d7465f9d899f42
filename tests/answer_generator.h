#pragma once
/// Answer streams made up from a seed, as a person who answers every
/// question with something it takes might type them: the run's own
/// questions are walked with an answer source that makes each answer as it
/// is asked (a choice among its allowed values, a small count, numbers of
/// every form the file can hold, a name of the folder's files), and the
/// lines so made are the stream. Piped into the wizard they make a
/// complete options file wherever the walk got to its end.

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/run.h"
#include "dialogue/dialogue.h"
#include "dialogue/question_description.h"
#include "dialogue/record_sink.h"
#include "reader/reader.h"

namespace fixture {

/// The data files a generated stream names; they must exist where it runs.
inline const std::vector<std::string>& generated_files() {
  static const std::vector<std::string> files = {"beds.txt", "dips.txt", "terr.txt", "prop.txt",
                                                 "params.txt"};
  return files;
}

class GeneratedAnswers final : public textio::AnswerSource {
 public:
  /// prefix: answer lines given first, in order, before any is made up.
  GeneratedAnswers(textio::Dialogue& io, std::uint32_t seed, std::vector<std::string> prefix = {})
      : io_(io), random_(seed), prefix_(std::move(prefix)) {}

  /// A refused answer: the stream is dropped.
  struct Refusal {};

  std::string stream;

  void asking(const textio::Question& q, std::int32_t) override { q_ = &q; }

  void answer(std::span<const textio::Target> targets, const textio::Allowed* allowed,
              std::string_view) override {
    std::string line;
    if (next_prefix_ < prefix_.size()) {
      line = prefix_[next_prefix_++];
    } else {
      for (const textio::Target& t : targets) {
        std::visit([&](auto span) { append(line, span, allowed); }, t);
      }
      if (line.empty()) line = "0";  // an empty list still takes a line
    }
    current_ = line + "\n";
    stream += current_;
    io_.in.replay_first(current_);
    textio::read_answer(io_.in, targets);
  }

  [[noreturn]] void refused(std::string_view, std::string_view) override { throw Refusal{}; }

 private:
  textio::Dialogue& io_;
  std::mt19937 random_;
  std::vector<std::string> prefix_;
  std::size_t next_prefix_ = 0;
  const textio::Question* q_ = nullptr;
  std::string current_;

  std::size_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  static void add(std::string& line, const std::string& item) {
    if (!line.empty()) line += ' ';
    line += item;
  }

  void append(std::string& line, std::span<std::int32_t> v, const textio::Allowed* allowed) {
    for (std::size_t i = 0; i < v.size(); ++i) {
      std::int32_t x;
      if (allowed != nullptr && allowed->lo > -100 && allowed->hi < 100) {
        x = allowed->lo + static_cast<std::int32_t>(
                              pick(static_cast<std::size_t>(allowed->hi - allowed->lo + 1)));
      } else if (v.size() > 1) {
        x = static_cast<std::int32_t>(pick(5));  // members of a list: small
      } else {
        /// A count or an answer any integer answers: mostly small, so
        /// the lists it sizes stay short.
        static constexpr std::int32_t kCounts[] = {-1, 0, 1, 1, 2, 2, 3, 4, 6, 10};
        x = kCounts[pick(std::size(kCounts))];
      }
      add(line, std::to_string(x));
    }
  }
  void append(std::string& line, std::span<std::int64_t> v, const textio::Allowed*) {
    static constexpr std::int64_t kLarge[] = {1, 1000, 100000, 5000000000, 9223372036854775807};
    for (std::size_t i = 0; i < v.size(); ++i) add(line, std::to_string(kLarge[pick(5)]));
  }
  void append(std::string& line, std::span<double> v, const textio::Allowed*) {
    static const char* const kReals[] = {"0",    "-0",         "1.5",      "-2.5",  "0.1",
                                         "90",   "1e17",       "1e-300",   "NaN",   "-45.25",
                                         "5d-1", "123456.789", "4.9e-324", "-1000", "2"};
    for (std::size_t i = 0; i < v.size(); ++i) add(line, kReals[pick(std::size(kReals))]);
  }
  void append(std::string& line, std::span<textio::Name> v, const textio::Allowed*) {
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (q_ != nullptr && q_->kind == textio::Kind::existing_file) {
        add(line, "'" + generated_files()[pick(generated_files().size())] + "'");
      } else if (q_ != nullptr && q_->key == "save_file") {
        add(line, "'opts.txt'");
      } else {
        add(line, pick(2) == 0 ? "'results.txt'" : "out");
      }
    }
  }
};

/// The answer stream seed makes (after the lines of prefix), or "" when a walk with it was refused
/// (a choice another answer rules out) or did not reach its end. Run in a folder that holds
/// generated_files().
inline std::string generated_stream(std::uint32_t seed, std::vector<std::string> prefix = {}) {
  std::string console, diagnostic;
  textio::Dialogue io(std::string_view{}, 1, textio::Sink{-1, &console});
  GeneratedAnswers source(io, seed, std::move(prefix));
  io.source = &source;
  try {
    if (app::run(io, textio::Sink{-1, &diagnostic}) != 0) return {};
  } catch (const GeneratedAnswers::Refusal&) {
    return {};
  }
  return source.stream;
}

}  // namespace fixture
