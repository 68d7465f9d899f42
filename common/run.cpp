/*
 * Drives one dialogue from the options-file name to the closed file, with a single set of answers
 * that the sections fill and that also decides which sections come next. The caller's choice of
 * writing mode settles how the file is opened and what a stop does to it, so the run has no branch
 * per mode. Stops travel as exceptions and end here as a diagnostic and an exit status.
 */
#include "common/run.h"

#include <cerrno>
#include <new>
#include <string>

#include "common/diagnostic.h"
#include "common/overwrite.h"
#include "dialogue/question_kinds.h"
#include "dialogue/warning.h"
#include "records/records.h"
#include "sections/answers.h"
#include "sections/flow.h"
#include "sections/run_questions.h"
#include "sections/sections.h"
#include "sections/slips.h"
#include "text/stop.h"

namespace app {

namespace {

using sections::Answers;
using textio::Dialogue;

/// A console line as a person saw it, a long one cut.
std::string shown(std::string_view line) {
  line = textio::as_seen(line);
  // 117 bytes and three dots make 120, so a line of 121 bytes loses its last four.
  if (line.size() > 120) return std::string(line.substr(0, 117)) + "...";
  return std::string(line);
}

void sections_in_order(Answers& a, Dialogue& io) {
  for (const sections::Section s : sections::kOrder) {
    // Tested just before its turn, since answers from earlier sections can decide it.
    if (!sections::asked(s, a)) continue;
    io.section = sections::name(s);
    sections::ask_section(s, a, io);
  }
}

}  // namespace

void NewFile::open(textio::OptionsFile& file, std::string_view named) const { file.open(named); }

void ContinuedFile::open(textio::OptionsFile&, std::string_view) const {}

void BesideFile::open(textio::OptionsFile& file, std::string_view named) const {
  file.open_beside(named);
}

void BesideFile::stopped(textio::OptionsFile& file) const { file.abandon(); }

void DiscardedFile::open(textio::OptionsFile& file, std::string_view named) const {
  file.open_discarding(name_.empty() ? named : std::string_view(name_));
}

int run(Dialogue& io, textio::Sink diagnostics, const RunOptions& options) {
  Answers a;
  static const NewFile kNewFile;
  const Writing& writing = options.writing != nullptr ? *options.writing : kNewFile;
  /// Once the file is open, a stop settles what becomes of it.
  bool opened = false;
  const auto settle = [&] {
    if (opened) writing.stopped(io.file);
  };
  try {
    try {
      io.section = sections::name(sections::Section::options_file);
      textio::ask_name(io, sections::kSaveFile, a.save_file);
      /// A person at a terminal confirms writing over a file that holds
      /// something; a file being continued is the one to write.
      if (io.source->forgiving() && writing.confirmed()) {
        while (!may_overwrite(io, a.save_file.trimmed(), options.revised))
          textio::ask_name(io, sections::kSaveFile, a.save_file);
      }
      // opened is set only after open returns, so a failed open never reaches stopped.
      writing.open(io.file, a.save_file.trimmed());
      opened = true;
      sections_in_order(a, io);
      // Closed inside the try, so a failure to close is reported like any other stop.
      io.file.close();
    } catch (const std::bad_alloc&) {
      // Thrown from the inner handler so that the outer one catches it; a handler beside this one
      // would not.
      textio::stop_out_of_memory(textio::Cause::no_memory, ENOMEM);
    } catch (const textio::Refused&) {
      settle();
      throw;
    } catch (const textio::Unanswered&) {
      settle();
      throw;
    }
  } catch (const textio::Stop& stop) {
    settle();
    io.stopped_by = stop.cause;
    if (options.stopped != nullptr) *options.stopped = stop;
    // Flushed first, so the prompts come out ahead of the diagnostic.
    io.out.flush();
    const std::string question = shown(io.question);
    textio::write_all(diagnostics, diagnostic(stop, Where{question, io.section, io.file.name()}));
    return stop.status();
  }
  io.out.flush();
  return 0;
}

}  // namespace app
