#include <string>

#include "dialogue/question_kinds.h"
#include "dialogue/warning.h"
#include "dialogue/write_record.h"
#include "sections/run_questions.h"
#include "sections/sections.h"
#include "sections/slips.h"

namespace sections {

using namespace textio;

namespace {

/// With fitted uncertainties the last existing-file name is written once
/// more, asked by no question.
constexpr Question kFileNameAgain{
    .field = "file_name", .record = Record::name, .subject = "the last existing-file name"};

}  // namespace

void closing(Answers& a, Dialogue& io) {
  if (writes_closing_file_name(a)) {
    repeats(io, kFileNameAgain,
            std::string(last_file_named(a)) + ", named again as the uncertainties are fitted");
    name_record(io, a.file_name);
  }
  ask_name(io, kErrsFileName, a.errs_file_name);
  name_record(io, a.errs_file_name);
  warn(io, slips::results_file(a));
  empty_record(io);
}

}  // namespace sections
