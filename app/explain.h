#pragma once
/// The explainer: reads an options file back with the wizard's own rules,
/// section by section along the branches of the run, and shows it as a
/// listing, as a check, as the answers that write it again, or as JSON.

#include <cstddef>
#include <string>
#include <string_view>

#include "sections/answers.h"
#include "sections/back.h"
#include "textio/console.h"
#include "textio/record_reader.h"

namespace app {

enum class Mode { list, check, answers, json };

/// How far a reading got.
struct Reading {
  enum class Outcome { complete, ended, invalid };
  Outcome outcome = Outcome::complete;
  std::size_t lines = 0;      ///< lines read up to the end or the fault
  sections::Ended ended;      ///< where a file that ends early stops
  sections::Invalid invalid;  ///< the faulty line
};

/// Reads the whole file into a, telling listener each record; answers:
/// whether answer text is made.
Reading read_back(sections::Answers& a, textio::LineReader& lines, sections::Listener& listener,
                  bool answers);

/// The explainer on the file lines reads. name is the file as given on the
/// command line (it is the first answer of --answers, and begins every
/// message). Returns the exit status: 0 for a complete file, 1 for a file
/// that ends early or holds a line the wizard cannot have written, 2 when it
/// cannot be read or named.
int explain(textio::LineReader& lines, std::string_view name, Mode mode, textio::Sink out,
            textio::Sink err);

/// The whole program: arguments, opening the file, explain().
int explain_main(int argc, const char* const* argv, textio::Sink out, textio::Sink err);

/// The --answers text of a file held in memory, its name as the first
/// answer, and the reading that made it.
Reading answers_of(std::string_view bytes, std::string_view name, std::string& answers);
/// The same for the file that lines reads.
Reading answers_of(textio::LineReader& lines, std::string_view name, std::string& answers);

}  // namespace app
