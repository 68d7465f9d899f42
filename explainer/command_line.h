#pragma once
/// The explainer's command line: its options, opening the file, and which
/// of explain(), --answers --set and --diff it runs.

#include "console/console.h"

namespace app {

/// The whole program: arguments, opening the file, explain().
int explain_main(int argc, const char* const* argv, textio::Sink out, textio::Sink err);

}  // namespace app
