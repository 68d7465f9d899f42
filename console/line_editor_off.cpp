#include "console/line_editor.h"

namespace textio {

/// Built without libedit: a terminal is read like any other input.
std::unique_ptr<LineSource> open_line_editor() { return nullptr; }

}  // namespace textio
