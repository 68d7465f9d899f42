/*
 * Asks stat(), which follows symbolic links, so a dangling link counts as absent.
 */
#include "dialogue/exists.h"

#include <string>
#include <sys/stat.h>

namespace textio {

bool exists(const Name& name) {
  const std::string_view trimmed = name.trimmed();
  // c_str() would end at a NUL and test a shorter name.
  if (trimmed.empty() || trimmed.find('\0') != std::string_view::npos) return false;
  struct stat st{};
  return ::stat(std::string(trimmed).c_str(), &st) == 0;
}

}  // namespace textio
