/*
 * Turns an options file's name into a shell command, or into an empty string when stat finds no
 * regular file there.
 */
#include "app/resume.h"

#include <sys/stat.h>

namespace app {

std::string shell_quoted(std::string_view s) {
  std::string q = "'";
  for (const char c : s) {
    if (c == '\'') {
      // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

std::string resume_line(std::string_view options_file) {
  if (options_file.empty() || options_file.find('\0') != std::string_view::npos) return {};
  struct stat st{};
  if (::stat(std::string(options_file).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return "To continue: { trishear-options-explain --answers " + shell_quoted(options_file) +
         "; cat; } | trishear-options\n";
}

}  // namespace app
