#pragma once
/// The answers the form's server holds, outside a request: the walk that
/// notes the keys it asked, the file of labelled answers written when the
/// server stops with answers not yet saved, and the reading of such a file
/// (or of any labelled answers) to open the form with.

#include <map>
#include <string>
#include <string_view>

#include "form/api.h"
#include "form/form.h"

namespace app {

/// walk_form over the state's answers; the keys it asks are noted in
/// state.asked.
Form walk(FormState& state);

/// Every answer held, each on a line of its own labelled by its key
/// ("VALUE ! key: question"): first those the form asks, in its order
/// (the questions without an answer as their label alone), then those of
/// other branches, by key. Empty when no answer was given.
std::string every_answer(FormState& state);

/// Labelled answers read by their keys, in any order: a line "VALUE ! key:
/// question" answers key; a label alone or an empty line answers nothing.
/// False, with a line that says where and why, for a line without a label
/// or a key given twice.
bool answers_by_label(std::string_view text, std::string_view file,
                      std::map<std::string, std::string>& into, std::string& message);

/// Writes text to a new file in the current folder named for the time,
/// "trishear-options-unsaved-DATE-TIME.txt", or with "-2", "-3"... before
/// ".txt" when that name is taken: an existing file is never written over.
/// The name written, or empty (errno says why).
std::string write_unsaved(std::string_view text);

/// The command that reopens the answers of file in the form: this
/// program's own path, quoted for a shell where it needs it.
std::string reopen_command(std::string_view file);

}  // namespace app
