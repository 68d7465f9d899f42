#pragma once
/// A person at a terminal who names an existing, non-empty file as the
/// options file is asked before it is cut: a finished file can be a day's
/// work. A piped run writes over it as it always has.

#include <string>
#include <string_view>

#include "textio/dialogue.h"

namespace app {

/// What stands in the file named name, as one line, when it exists and is
/// not empty (else empty): whether it reads as an options file, complete
/// or not, and how many lines it has.
std::string existing_file(std::string_view name);

/// Whether the run may write the options file named name: true at once
/// when nothing stands there or it is own (the file being revised);
/// otherwise the person is told what is there and asked.
bool may_overwrite(textio::Dialogue& io, std::string_view name, std::string_view own);

}  // namespace app
