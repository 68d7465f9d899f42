#pragma once
/// The line a person at a terminal is left with when Ctrl-C or a
/// termination signal ends the run: how to go on from the records it
/// wrote. Prepared in ordinary code; written from the signal handler, which
/// may only write bytes already in place.

#include <string_view>

namespace textio {

/// What the line starts with ("To continue: WIZARD --continue "): set by
/// the entry point when standard error is a terminal; nothing is said
/// while it is empty.
void set_last_words_prefix(std::string_view prefix);

/// The options file has its first record: the line is ready, naming it
/// (as a shell word) after the prefix. Ordinary code only.
void arm_last_words(std::string_view options_file);

/// The line whatever the options file is named (a revision that stops
/// starts again from the file it revised); said once a record is written.
void set_last_words(std::string_view line);

/// The question being asked, as a person saw it, and its section: said
/// first when the run is interrupted. Ordinary code only.
void set_last_question(std::string_view question, std::string_view section);

/// Writes to standard error the question being asked, when one is set,
/// and the line, when it is ready. Async-signal-safe.
void say_last_words();

}  // namespace textio
