#pragma once
/// Revising an options file: a run from scratch in which every question
/// takes the file's answer to it, or the one a --set gives, by key.

#include <string>
#include <string_view>
#include <vector>

#include "common/setting.h"
#include "console/console.h"
#include "console/input.h"
#include "dialogue/dialogue.h"

namespace app {

/// The answers of file by key, with the settings in place of theirs, or a
/// message (FILE:LINE: ..., or what is wrong with a setting) and the exit
/// status when there are none.
struct RevisedAnswers {
  int status = 0;
  std::string message;
  std::vector<std::pair<std::string, std::string>> answers;  ///< key_name, answer line
};

/// A setting's KEY may also be a line number of file: the key of the
/// question that wrote that line.
///
/// Runs the revision of file with settings, asking nothing: each question
/// takes the set answer or the file's. A question with neither, a refused
/// or unreadable value, or a setting the run never asks ends it before
/// anything is written, with a message naming the question, its key and
/// section; exit 2. When the options-file answer names file itself, the
/// new file is written beside it and takes its place only when complete.
int revise_file(std::string_view file, std::vector<Setting> settings, textio::Sink out,
                textio::Sink diagnostics);

/// The same, at a terminal without settings: the dialogue of a run from
/// scratch read from console, each answer line pre-filled with the file's
/// answer, to keep with Enter or edit.
int revise_at_terminal(std::string_view file, textio::Dialogue& io, textio::ConsoleAnswers& console,
                       textio::Sink diagnostics);

/// The answer stream a revision without a terminal runs: the file's answers
/// by key with settings in place, one a line, walked through the dialogue;
/// labels: each line followed by " ! key: question". Status 0, or the
/// message and status 2 (1 for a question without an answer).
int revised_stream(std::string_view file, std::vector<Setting> settings, bool labels,
                   std::string& stream, std::string& message);

}  // namespace app
