#pragma once
/// The whole run: the options-file name, the question sections in their
/// order, the closing records. Streams come from the caller and a stop comes
/// back as the exit status, so whole dialogues can run in-process.

#include "textio/console.h"
#include "textio/dialogue.h"

namespace app {

/// Runs the wizard on io; writes the diagnostic of a stop to diagnostics.
/// Returns the exit status: 0 normal end, 2 unreadable answer, end of input
/// or options-file failure, 1 memory exhausted.
int run(textio::Dialogue& io, textio::Sink diagnostics);

}  // namespace app
