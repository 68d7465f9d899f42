#pragma once
/// How a run at a terminal ends, for the person who typed it: a finished
/// run names the file it wrote; a run the person left (Ctrl-D, the input
/// ended) says where, what the options file keeps and how to go on, in
/// place of the stop's report, which is for a run fed from a file. Piped
/// runs say none of this.

#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"
#include "dialogue/dialogue.h"

namespace app {

/// "Wrote FILE: a complete options file of N lines." as a console line.
std::string finished(std::string_view file, std::size_t records);

/// Where a person left a run, and what it leaves behind.
struct Left {
  std::string_view question;  ///< first prompt line of the question, as written
  std::string_view section;
  std::string_view file;    ///< the options file; empty before it was named
  std::size_t records = 0;  ///< records it keeps
  std::string_view wizard;  ///< how this wizard is started from here
  /// The file a revision started from: a revision left leaves it as it was,
  /// and starts again from it. Empty for a run or a continuation.
  std::string_view revised;
};

/// The lines said on standard error in place of the stop's report.
std::string left(const Left& where);

/// What the entry point needs to end a terminal run.
struct TerminalEnd {
  int status = 0;
  std::string_view held_report;  ///< the stop's report, held back until now
  std::string_view wizard;
  std::string_view revised;  ///< as in Left
};

/// Writes the end of a run at a terminal: the finished line to out, or, to
/// err, the lines for a person who left, or else the held report. Returns
/// whether the line that continues the run was said.
bool end_at_terminal(const textio::Dialogue& io, const TerminalEnd& end, textio::Sink out,
                     textio::Sink err);

}  // namespace app
