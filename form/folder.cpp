#include "form/folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace app {

namespace {

namespace fs = std::filesystem;

/// path with a link in its last part followed to the file it ends at (a
/// chain of links too); the links of the folders on the way are left to
/// weakly_canonical. Empty when the chain does not end.
fs::path link_followed(fs::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::error_code ec;
    const fs::path to = fs::read_symlink(path, ec);
    if (ec) return {};
    path = to.is_absolute() ? to : path.parent_path() / to;
  }
  return {};
}

}  // namespace

std::string leaves_folder(std::string_view name) {
  if (name.empty()) return {};
  std::error_code ec;
  const fs::path folder = fs::canonical(fs::current_path(ec), ec);
  if (ec) return "the folder the form was started in cannot be found";
  const fs::path given(name);
  const fs::path ends_at = link_followed(given.is_absolute() ? given : folder / given);
  if (ends_at.empty()) return "it is a link that leads nowhere";
  const fs::path real = fs::weakly_canonical(ends_at, ec);
  if (ec) return "its folder cannot be found";
  /// Inside: the folder's own parts, then at least one more.
  auto f = folder.begin();
  auto r = real.begin();
  for (; f != folder.end(); ++f, ++r)
    if (r == real.end() || *r != *f) break;
  if (f == folder.end() && r != real.end()) return {};
  return "it leads outside " + folder.string() + ", the one folder the form writes in";
}

}  // namespace app
