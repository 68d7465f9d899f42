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
  if (line.size() > 120) return std::string(line.substr(0, 117)) + "...";
  return std::string(line);
}

void sections_in_order(Answers& a, Dialogue& io) {
  for (const sections::Section s : sections::kOrder) {
    if (!sections::asked(s, a)) continue;
    io.section = sections::name(s);
    sections::ask_section(s, a, io);
  }
}

}  // namespace

namespace {

/// How the options file is written.
enum class Writing { in_place, revising, trial };

Writing open_options_file(Dialogue& io, const Answers& a, const RunOptions& options) {
  if (options.trial) {
    io.file.open_discarding(options.replace.empty() ? std::string(a.save_file.trimmed())
                                                    : options.replace);
    return Writing::trial;
  }
  if (options.continuing) return Writing::in_place;
  if (options.revising) {
    io.file.open_beside(a.save_file.trimmed());
    return Writing::revising;
  }
  io.file.open(a.save_file.trimmed());
  return Writing::in_place;
}

/// At a stop of a revision: its file is dropped and the old one stays.
void settle_replaced(Dialogue& io, Writing writing) {
  if (writing == Writing::revising) io.file.abandon();
}

}  // namespace

int run(Dialogue& io, textio::Sink diagnostics, const RunOptions& options) {
  Answers a;
  Writing writing = Writing::in_place;
  try {
    try {
      io.section = sections::name(sections::Section::options_file);
      textio::ask_name(io, sections::kSaveFile, a.save_file);
      /// A person at a terminal confirms writing over a file that holds
      /// something; a file being continued is the one to write.
      if (io.source->forgiving() && !options.trial && !options.continuing) {
        while (!may_overwrite(io, a.save_file.trimmed(), options.revised))
          textio::ask_name(io, sections::kSaveFile, a.save_file);
      }
      writing = open_options_file(io, a, options);
      sections_in_order(a, io);
      io.file.close();
    } catch (const std::bad_alloc&) {
      textio::stop_out_of_memory(textio::Cause::no_memory, ENOMEM);
    } catch (const textio::Refused&) {
      settle_replaced(io, writing);
      throw;
    } catch (const textio::Unanswered&) {
      settle_replaced(io, writing);
      throw;
    }
  } catch (const textio::Stop& stop) {
    settle_replaced(io, writing);
    io.stopped_by = stop.cause;
    if (options.stopped != nullptr) *options.stopped = stop;
    io.out.flush();
    const std::string question = shown(io.question);
    textio::write_all(diagnostics, diagnostic(stop, Where{question, io.section, io.file.name()}));
    return stop.status();
  }
  io.out.flush();
  return 0;
}

}  // namespace app
