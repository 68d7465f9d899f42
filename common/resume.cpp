/*
 * Turns argv[0] into a word the shell can take, bare when PATH leads back to this program, and
 * joins it with an option and the quoted file name.
 */
#include "common/resume.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "text/answer_text.h"

namespace app {

using textio::shell_quoted;

namespace {

/// Whether path names the same file as this process's program.
bool is_this_program(const std::string& path) {
  struct stat here{};
  struct stat there{};
  // Device and inode are compared, not names, so a symbolic link to the program matches; a failed
  // stat counts as no match.
  return ::stat("/proc/self/exe", &here) == 0 && ::stat(path.c_str(), &there) == 0 &&
         here.st_dev == there.st_dev && here.st_ino == there.st_ino;
}

/// s as it is when the shell takes it so, else quoted.
std::string shell_word(std::string_view s) {
  for (const char c : s) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-' || c == '+' || c == '/';
    if (!plain) return shell_quoted(s);
  }
  return std::string(s);
}

}  // namespace

std::string wizard_command(std::string_view argv0) {
  if (argv0.empty()) return "trishear-options";
  if (argv0.find('/') == std::string_view::npos) return shell_word(argv0);
  const std::string_view base = argv0.substr(argv0.rfind('/') + 1);
  if (const char* path = std::getenv("PATH"); path != nullptr && !base.empty()) {
    std::string_view dirs = path;
    while (true) {
      const std::size_t colon = dirs.find(':');
      const std::string_view dir = dirs.substr(0, colon);
      // An empty entry in PATH means the current directory: "/usr/bin::/bin" tries "./" and the
      // base name second.
      const std::string candidate = (dir.empty() ? std::string(".") : std::string(dir)) + "/" +
                                    std::string(base);
      if (::access(candidate.c_str(), X_OK) == 0) {
        /// The first one PATH finds is the one the bare name starts.
        if (is_this_program(candidate)) return shell_word(base);
        // Another program of that name comes first on PATH and would start instead, so argv0 keeps
        // its path.
        break;
      }
      if (colon == std::string_view::npos) break;
      dirs.remove_prefix(colon + 1);
    }
  }
  return shell_word(argv0);
}

// wizard goes in as it stands, so it must already be a shell word, as wizard_command returns it.
std::string resume_line(std::string_view wizard, std::string_view options_file,
                        std::string_view option) {
  return "To continue: " + std::string(wizard) + " " + std::string(option) + " " +
         shell_quoted(options_file) + "\n";
}

}  // namespace app
