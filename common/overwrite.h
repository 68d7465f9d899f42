#pragma once
/// A person at a terminal who names an existing, non-empty file as the
/// options file is asked before it is cut: a finished file can be a day's
/// work. A piped run writes over it as it always has.

#include <string>
#include <string_view>

#include "dialogue/dialogue.h"

namespace app {

/// What stands in the file named name when it exists and is not empty.
struct Existing {
  bool exists = false;
  bool options_file = false;  ///< it reads as an options file, complete or not
  /// "a complete options file of N lines", "an options file of N lines that
  /// ends early", "N bytes, not an options file"; empty when it cannot be read
  std::string what;
};
/// streamed: read as it streams, numbers unchecked for the wizard's form
/// (a file of any length, in little memory); else as the terminal's
/// overwrite question reads it.
Existing existing(std::string_view name, bool streamed = false);

/// The same as one line (else empty): whether it reads as an options file,
/// complete or not, and how many lines it has.
std::string existing_file(std::string_view name);

/// Whether a and b name one file (the same name, or links to one).
bool same_file(std::string_view a, std::string_view b);

/// Whether the run may write the options file named name: true at once
/// when nothing stands there or it is own (the file being revised);
/// otherwise the person is told what is there and asked.
bool may_overwrite(textio::Dialogue& io, std::string_view name, std::string_view own);

}  // namespace app
