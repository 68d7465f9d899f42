#pragma once
/// Continuing a stopped options file: the answers that wrote its records
/// are replayed through the dialogue, unseen, and the run goes on at the
/// first question the file has no answer for, reading standard input.

#include <string_view>

#include "console/console.h"
#include "console/input.h"
#include "dialogue/dialogue.h"

namespace app {

/// Continues file on io (standard input and output); editor, when a person
/// types at a terminal, gets the replayed answers as its history. The file
/// is written in place, from the end of its records, so that it holds every
/// record at every moment, whatever ends the run. Nothing is written unless
/// the file reads back as a stopped run whose every answer this folder
/// accepts: a faulty file, a refused answer, a file that may not be written
/// (exit 2) and a complete file (exit 0) leave it as it was. Returns the
/// exit status.
int continue_file(std::string_view file, textio::Dialogue& io, textio::Sink out,
                  textio::Sink diagnostics, textio::LineSource* editor);

}  // namespace app
