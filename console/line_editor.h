#pragma once
/// Line editing for a person at a terminal: arrow keys, history of the
/// lines typed in this run, and Tab completion of file names. The editor
/// only supplies lines; the answer reader reads them as it reads a pipe,
/// byte for byte as typed in any locale.

#include <memory>

#include "console/input.h"

namespace textio {

/// The editor, when standard input and standard output are both terminals
/// and the program was built with line editing; otherwise null, and
/// nothing at all is done. Until the editor is destroyed, a signal that
/// ends or suspends the process first puts the terminal back as it was
/// found; destroying the editor does the same.
std::unique_ptr<LineSource> open_line_editor();

}  // namespace textio
