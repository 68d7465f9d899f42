#pragma once
/// The explainer: reads an options file back with the wizard's own rules,
/// section by section along the branches of the run, and shows it as a
/// listing, as a check, as the answers that write it again, or as JSON.

#include <cstddef>
#include <string>
#include <string_view>

#include "console/console.h"
#include "readback/read_back.h"
#include "readback/record_source.h"
#include "records/record_reader.h"
#include "sections/answers.h"

namespace app {

enum class Mode { list, check, answers, json };

/// The explainer on the file lines reads. name is the file as given on the
/// command line (it is the first answer of --answers, and begins every
/// message). Returns the exit status: 0 for a complete file, 1 for a file
/// that ends early or holds a line the wizard cannot have written, 2 when it
/// cannot be read or named.
int explain(textio::LineReader& lines, std::string_view name, Mode mode, textio::Sink out,
            textio::Sink err);

/// Whether name can be given to the wizard as the options file's name (the
/// first answer of --answers); else says why not on err.
bool answerable_name(std::string_view name, const textio::Sink& err);

}  // namespace app
