#pragma once
/// The whole run: the options-file name, the question sections in their
/// order, the closing records. Streams come from the caller and a stop comes
/// back as the exit status, so whole dialogues can run in-process.

#include "console/console.h"
#include "dialogue/dialogue.h"

#include <optional>
#include <string>

#include "text/stop.h"

namespace app {

struct RunOptions {
  /// A trial's name for the options file, when not the one the first
  /// answer names.
  std::string replace;
  /// Continuing a file that the caller opened (OptionsFile::open_continuing):
  /// the first answer names no file to open, and records go to that one.
  bool continuing = false;
  /// A revision: the file the options-file answer names is written beside
  /// it and left there, closed, for the caller to put in its place
  /// (OptionsFile::replace_named) or drop (abandon); a stop drops it, so
  /// the named file stays as it was.
  bool revising = false;
  /// The file a revision at a terminal starts from: naming it as the
  /// options file needs no word of the person, any other existing file does.
  std::string revised;
  /// A trial of answers: nothing is written, and a refused answer ends the
  /// run by throwing textio::Refused to the caller (as it does while
  /// replayed answers are not shown).
  bool trial = false;
  /// Receives the stop, when there is one.
  std::optional<textio::Stop>* stopped = nullptr;
};

/// Runs the wizard on io; writes the diagnostic of a stop to diagnostics.
/// Returns the exit status: 0 normal end, 2 unreadable answer, end of input
/// or options-file failure, 1 memory exhausted.
int run(textio::Dialogue& io, textio::Sink diagnostics, const RunOptions& options = {});

}  // namespace app
