#pragma once
/// The summary line of a reading: complete, where it ends, or where it
/// stops being the wizard's. The listing, --check, --answers and --diff all
/// say it in the same words.

#include <string>
#include <string_view>

#include "readback/read_back.h"

namespace app {

std::string summary_of(const Reading& r);

/// A question cut to a line's worth, at a blank.
std::string shortened(std::string_view q);

}  // namespace app
