#pragma once
/// What the dialogue tests share: reading a case folder and the working
/// folder a case runs in.

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fixture {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void spit(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << bytes;
}

/// The case folders, sorted by name.
inline std::vector<std::string> case_names(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(root))
    if (e.is_directory()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

/// A case folder's name as a test name, which takes only letters, digits
/// and underscores.
inline std::string test_name(std::string folder) {
  for (char& c : folder)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return folder;
}

/// The key=value lines of a case's expect file.
inline std::map<std::string, std::string> read_expect(const fs::path& p) {
  std::map<std::string, std::string> kv;
  std::istringstream in(fs::exists(p) ? slurp(p) : "");
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) kv[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return kv;
}

/// The cases whose run ends normally with an options file of its own.
inline std::vector<std::string> complete_runs(const fs::path& root) {
  std::vector<std::string> names;
  for (const std::string& name : case_names(root)) {
    const std::map<std::string, std::string> expect = read_expect(root / name / "expect");
    if (expect.count("status") || !fs::exists(root / name / "options")) continue;
    names.push_back(name);
  }
  return names;
}

/// A case's working folder: made fresh, with the files its expect names and
/// its old options file, entered for the run and left (and removed) after.
class Workdir {
 public:
  Workdir(const std::string& tag, const fs::path& fixture,
          const std::map<std::string, std::string>& expect)
      : root_(fs::temp_directory_path() / (tag + "-" + std::to_string(::getpid()))),
        old_(fs::current_path()) {
    fs::remove_all(root_);
    fs::create_directories(root_ / "run");
    fs::current_path(root_ / "run");
    if (expect.count("exists")) {
      std::istringstream names(expect.at("exists"));
      std::string n;
      while (names >> n) {
        if (n.back() == '/') {
          fs::create_directories(n);
        } else {
          spit(n, "data\n");
        }
      }
    }
    file_ = expect.count("file") ? expect.at("file") : "options.txt";
    if (fs::exists(fixture / "options.before")) spit(file_, slurp(fixture / "options.before"));
  }
  ~Workdir() {
    fs::current_path(old_);
    fs::remove_all(root_);
  }
  Workdir(const Workdir&) = delete;
  Workdir& operator=(const Workdir&) = delete;

  bool has_options() const { return fs::is_regular_file(root_ / "run" / file_); }
  std::string options() const { return slurp(root_ / "run" / file_); }
  fs::path console_path() const { return root_ / "console"; }

 private:
  fs::path root_;
  fs::path old_;
  std::string file_;
};

}  // namespace fixture
