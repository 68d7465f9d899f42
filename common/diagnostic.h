#pragma once
/// The diagnostic of a stop, as written to standard error: a position line,
/// the message, then the active frames from the innermost out.

#include <string>
#include <string_view>

#include "text/stop.h"

namespace app {

/// Where the run stood when it stopped.
struct Where {
  std::string_view question;   ///< first prompt line of the question, as shown
  std::string_view section;    ///< the section being asked
  std::string_view file_name;  ///< the options file's name, once known
};

std::string diagnostic(const textio::Stop& stop, const Where& where);

}  // namespace app
