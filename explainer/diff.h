#pragma once
/// Two options files set side by side answer by answer: each answer is
/// named by the question that reads it (its key), so the files are compared
/// as runs, whatever lines their branches add or drop.

#include <string_view>

#include "console/console.h"

namespace app {

/// The differences between the answers of files a and b, to out; exit
/// status 0 when they hold the same answers (nothing is written), 1 when
/// they differ, 2 when either cannot be read or holds a line the wizard
/// cannot have written (FILE:LINE: message to err).
int diff_files(std::string_view a, std::string_view b, textio::Sink out, textio::Sink err);

}  // namespace app
