#pragma once
/// What the whole-run fuzzers share: a stop that libFuzzer reports, reading
/// a file, and a scratch folder holding every data file the fixtures name,
/// so the runs get past the existing-file questions.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

inline const char* fuzzer_name = "fuzz";

inline void require(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "%s: %s\n", fuzzer_name, what);
    std::abort();
  }
}

/// A file's bytes; empty when it cannot be read.
inline std::string slurp(const char* name) {
  std::string s;
  const int fd = ::open(name, O_RDONLY);
  if (fd < 0) return s;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    s.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return s;
}

/// The scratch folder, and the folder the fuzzer was started in (corpus
/// folders may be named relative to it).
struct Scratch {
  int dir_fd = -1;
  int start_fd = -1;
  std::string path;

  void enter() const { require(::fchdir(dir_fd) == 0, "cannot enter the scratch folder"); }
  void leave() const { require(::fchdir(start_fd) == 0, "cannot return to the start folder"); }
};

/// Makes the scratch folder under /tmp with the data files and folders the
/// fixtures name; it is removed when the fuzzer exits.
inline Scratch& make_scratch() {
  static Scratch s;
  std::string dir = std::string("/tmp/") + fuzzer_name + ".XXXXXX";
  s.start_fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  require(s.start_fd >= 0 && ::mkdtemp(dir.data()) != nullptr && ::chdir(dir.c_str()) == 0,
          "cannot make the scratch folder");
  s.path = dir;
  s.dir_fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (const char* f : {"bed.txt", "dip.txt", "terr.txt", "ter.txt", "fault.txt", "rbed.txt",
                        "params.txt", "prop.txt", "proposal.txt"}) {
    const int fd = ::open(f, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    require(fd >= 0, "cannot create a data file");
    ::close(fd);
  }
  for (const char* d : {"restored", "somedir"}) ::mkdir(d, 0755);
  s.leave();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(s.path, ignored);
  });
  return s;
}

}  // namespace fuzz
