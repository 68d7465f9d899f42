#pragma once
/// The form writes only in the folder its server was started in: a name
/// for the options file that leads out of it (by "..", an absolute path
/// elsewhere, or a link that ends elsewhere) is refused before anything is
/// written. The terminal wizard keeps its own rules.

#include <string>
#include <string_view>

namespace app {

/// Why name leads out of the current folder, as one line; empty when it
/// stays inside (an absolute path into the folder too). Links are
/// followed to the file they end at, as saving follows them.
std::string leaves_folder(std::string_view name);

}  // namespace app
