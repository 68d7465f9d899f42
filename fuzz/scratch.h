#pragma once
/// What the whole-run fuzzers share: a stop that libFuzzer reports, reading
/// a file, a scratch folder holding every data file the fixtures name, so
/// the runs get past the existing-file questions, and reading an options
/// file back through a descriptor.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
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

/// How a file is read back: from memory, where every line is held whole,
/// or from a descriptor (a pipe or a file) with a line reader whose sizes
/// are small, so that short inputs have lines read in pieces and line ends
/// split across reads.
struct ReadShape {
  bool from_fd = false;
  bool pipe = false;
  std::size_t hold = 0;  ///< bytes of a line held whole (128 at the least)
  std::size_t read = 0;  ///< bytes a read asks for
};

/// From two control bytes: the first's high bit asks for a descriptor, its
/// low bit for a pipe, the rest and the second byte give the sizes.
inline ReadShape read_shape(unsigned char a, unsigned char b) {
  ReadShape s;
  s.from_fd = (a & 0x80) != 0;
  s.pipe = (a & 1) != 0;
  s.hold = 128 + ((a >> 1) & 0x3f);
  s.read = 1 + (b & 0x7f) * ((b & 0x80) != 0 ? 64 : 1);
  return s;
}

/// A descriptor to read bytes from, at their start: a pipe holding them
/// with its writing end closed when they fit in it, else the file name
/// (made in the current folder). -1 when neither can be had.
inline int descriptor_of(std::string_view bytes, bool pipe, const char* name) {
  int fds[2];
  if (pipe && ::pipe2(fds, O_CLOEXEC) == 0) {
    const int capacity = ::fcntl(fds[1], F_GETPIPE_SZ);
    if (capacity > 0 && bytes.size() <= static_cast<std::size_t>(capacity) &&
        ::write(fds[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) {
      ::close(fds[1]);
      return fds[0];
    }
    ::close(fds[0]);
    ::close(fds[1]);
  }
  const int fd = ::open(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      ::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

/// True when a number lies above 100000 and at most 2^27 (an array that
/// can be had and is costly to write), or a repeat count above 100000 and
/// within the reader's limit (as costly to fill).
inline bool costly_counts(std::string_view text) {
  std::uint64_t value = 0;
  bool in_digits = false;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    if (c >= '0' && c <= '9') {
      value = in_digits ? value * 10 + static_cast<std::uint64_t>(c - '0')
                        : static_cast<std::uint64_t>(c - '0');
      if (value > 1000000000) value = 1000000000;
      in_digits = true;
      continue;
    }
    if (in_digits && value > 100000 && (value <= (1u << 27) || (c == '*' && value <= 200000000)))
      return true;
    in_digits = false;
  }
  return false;
}

}  // namespace fuzz
