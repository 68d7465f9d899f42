/// Costs of the answer reader and the record writer, each beside a bare
/// std::from_chars / std::to_chars loop over the same bytes and values, so
/// the figures say how much the reading and layout rules add to the
/// conversions themselves.
///
///   bench [benchmark flags]         the benchmarks
///   bench --bare-convert FILE N     converts the N doubles on the last
///                                   line of FILE there and back, prints the
///                                   time in seconds (whole-run baseline)
///   bench --spawn RUNS INPUT FRESH PROGRAM [ARGS...]
///                                   runs PROGRAM RUNS times as a whole
///                                   process, standard input from INPUT,
///                                   output to /dev/null, the file FRESH
///                                   removed before each run ("-": none;
///                                   "DEST=SOURCE": DEST made a copy of
///                                   SOURCE before each run, off the clock,
///                                   for runs that revise or continue a
///                                   file); prints the median and lowest
///                                   wall time and the highest peak
///                                   resident memory
///   bench --spawn-status STATUS RUNS INPUT FRESH PROGRAM [ARGS...]
///                                   the same, each run ending with exit
///                                   status STATUS (--diff of two files
///                                   that differ ends with 1)

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/input.h"
#include "reader/reader.h"
#include "records/options_file.h"
#include "records/records.h"
#include "text/line.h"
#include "text/name.h"

namespace {

constexpr std::size_t kValues = 100000;
/// What a read() of standard input hands over at once.
constexpr std::size_t kReadChunk = 64 * 1024;
/// The writer's own chunk, used by the bare to_chars loop too.
constexpr std::size_t kWriteChunk = 64 * 1024;

std::mt19937_64& rng() {
  static std::mt19937_64 r(20240607);
  return r;
}

/// Model-parameter-like doubles: random digits over a spread of magnitudes,
/// both signs, so both forms of the double field (fixed and exponent) occur.
const std::vector<double>& sample_doubles() {
  static const std::vector<double> values = [] {
    std::vector<double> v(kValues);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-5, 8);
    for (double& x : v) x = mantissa(rng()) * std::pow(10.0, exponent(rng()));
    return v;
  }();
  return values;
}

const std::vector<std::int32_t>& sample_ints() {
  static const std::vector<std::int32_t> values = [] {
    std::vector<std::int32_t> v(kValues);
    std::uniform_int_distribution<std::int32_t> d(-2000000, 2000000);
    for (auto& x : v) x = d(rng());
    return v;
  }();
  return values;
}

enum class Style { plain, exponent, d_exponent };

/// One answer line: the values separated by one blank, ended by a line feed.
std::string answer_line(const std::vector<double>& values, Style style) {
  std::string s;
  char buf[64];
  for (const double x : values) {
    std::to_chars_result r{};
    if (style == Style::plain) {
      // 17 significant digits written without an exponent.
      r = std::to_chars(buf, buf + sizeof buf, std::fabs(x) < 1 ? x * 1e5 : x, std::chars_format::fixed, 9);
    } else {
      r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 16);
    }
    if (style == Style::d_exponent) std::replace(buf, r.ptr, 'e', 'D');
    s.append(buf, r.ptr);
    s.push_back(' ');
  }
  s.back() = '\n';
  return s;
}

std::string int_line(const std::vector<std::int32_t>& values) {
  std::string s;
  char buf[16];
  for (const auto v : values) {
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    s.append(buf, r.ptr);
    s.push_back(' ');
  }
  s.back() = '\n';
  return s;
}

std::string name_line() {
  std::string s;
  std::uniform_int_distribution<int> len(4, 24);
  std::uniform_int_distribution<int> letter('a', 'z');
  for (std::size_t i = 0; i < kValues / 10; ++i) {
    const int n = len(rng());
    for (int j = 0; j < n; ++j) s.push_back(static_cast<char>(letter(rng())));
    s += ".txt ";
  }
  s.back() = '\n';
  return s;
}

void count(benchmark::State& state, std::size_t values, std::size_t bytes) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * values));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// -- reading ---------------------------------------------------------------

template <class T>
void read_answer_into(std::string_view line, std::vector<T>& out) {
  textio::Input in(line, kReadChunk);
  const textio::Target t = textio::target(std::span<T>(out));
  textio::read_answer(in, std::span<const textio::Target>(&t, 1));
}

/// The least a reader must do: skip the blank, convert, move on.
template <class T>
void bare_from_chars(std::string_view line, std::vector<T>& out) {
  const char* p = line.data();
  const char* const e = p + line.size();
  for (T& v : out) {
    while (*p == ' ' || *p == '\n') ++p;
    p = std::from_chars(p, e, v).ptr;
  }
}

void BM_ReadInts(benchmark::State& state) {
  const std::string line = int_line(sample_ints());
  std::vector<std::int32_t> out(kValues);
  for (auto _ : state) {
    read_answer_into(line, out);
    benchmark::DoNotOptimize(out.data());
  }
  count(state, kValues, line.size());
}

void BM_BareFromCharsInts(benchmark::State& state) {
  const std::string line = int_line(sample_ints());
  std::vector<std::int32_t> out(kValues);
  for (auto _ : state) {
    bare_from_chars(line, out);
    benchmark::DoNotOptimize(out.data());
  }
  count(state, kValues, line.size());
}

void BM_ReadDoubles(benchmark::State& state) {
  const auto style = static_cast<Style>(state.range(0));
  const std::string line = answer_line(sample_doubles(), style);
  std::vector<double> out(kValues);
  for (auto _ : state) {
    read_answer_into(line, out);
    benchmark::DoNotOptimize(out.data());
  }
  count(state, kValues, line.size());
}

/// Over the same bytes; for D exponents over the same values with E, the
/// only exponent letter from_chars knows (same length, same digits).
void BM_BareFromCharsDoubles(benchmark::State& state) {
  const auto style = static_cast<Style>(state.range(0));
  const std::string line =
      answer_line(sample_doubles(), style == Style::d_exponent ? Style::exponent : style);
  std::vector<double> out(kValues);
  for (auto _ : state) {
    bare_from_chars(line, out);
    benchmark::DoNotOptimize(out.data());
  }
  count(state, kValues, line.size());
}

void BM_ReadNames(benchmark::State& state) {
  const std::string line = name_line();
  const std::size_t n = kValues / 10;
  std::vector<textio::Name> names(n);
  std::vector<textio::Target> targets;
  for (auto& name : names) targets.push_back(textio::target(name));
  for (auto _ : state) {
    textio::Input in(line, kReadChunk);
    textio::read_answer(in, targets);
    benchmark::DoNotOptimize(names.data());
  }
  count(state, n, line.size());
}

// -- writing ---------------------------------------------------------------

/// The bytes of a real list record of all sample values.
std::size_t record_bytes() { return kValues * (textio::kRealWidth + 1) + 2; }

void BM_FormatReal(benchmark::State& state) {
  const auto& values = sample_doubles();
  char field[textio::kRealWidth];
  for (auto _ : state) {
    for (const double x : values) {
      textio::format_real(x, field);
      benchmark::DoNotOptimize(field);
    }
  }
  count(state, kValues, kValues * textio::kRealWidth);
}

void BM_RealListRecord(benchmark::State& state) {
  const std::span<const double> values(sample_doubles());
  textio::OptionsFile file;
  file.open("/dev/null");
  for (auto _ : state) textio::real_list_record(file, values);
  file.close();
  count(state, kValues, record_bytes());
}

/// The same 17 significant digits with no layout, into a chunk buffer
/// that is reused as it fills.
void BM_BareToChars(benchmark::State& state) {
  const auto& values = sample_doubles();
  std::vector<char> buf(kWriteChunk);
  for (auto _ : state) {
    char* p = buf.data();
    char* const e = p + buf.size();
    for (const double x : values) {
      if (e - p < 32) {
        benchmark::DoNotOptimize(buf.data());
        p = buf.data();
      }
      *p++ = ' ';
      p = std::to_chars(p, e, x, std::chars_format::scientific, 16).ptr;
    }
    benchmark::DoNotOptimize(buf.data());
  }
  count(state, kValues, record_bytes());
}

/// Shortest round-trip form, for scale only: it shows fewer digits than the
/// record must.
void BM_BareToCharsShortest(benchmark::State& state) {
  const auto& values = sample_doubles();
  std::vector<char> buf(kWriteChunk);
  for (auto _ : state) {
    char* p = buf.data();
    char* const e = p + buf.size();
    for (const double x : values) {
      if (e - p < 32) {
        benchmark::DoNotOptimize(buf.data());
        p = buf.data();
      }
      *p++ = ' ';
      p = std::to_chars(p, e, x).ptr;
    }
    benchmark::DoNotOptimize(buf.data());
  }
  count(state, kValues, record_bytes());
}

BENCHMARK(BM_ReadInts);
BENCHMARK(BM_BareFromCharsInts);
BENCHMARK(BM_ReadDoubles)->ArgName("style")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_BareFromCharsDoubles)->ArgName("style")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_ReadNames);
BENCHMARK(BM_FormatReal);
BENCHMARK(BM_RealListRecord);
BENCHMARK(BM_BareToChars);
BENCHMARK(BM_BareToCharsShortest);

// -- whole-run baseline ----------------------------------------------------

/// Reads FILE whole, converts the n doubles of its last line with
/// from_chars and back with to_chars (17 significant digits, written to
/// /dev/null in chunks), and prints the seconds the conversions took.
int bare_convert(const char* path, std::size_t n) {
  std::string text;
  {
    const int fd = ::open(path, O_RDONLY);
    struct stat st{};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      std::perror(path);
      return 1;
    }
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t have = 0;
    for (ssize_t got; have < text.size() && (got = ::read(fd, text.data() + have, text.size() - have)) > 0;)
      have += static_cast<std::size_t>(got);
    text.resize(have);
    ::close(fd);
  }
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const std::size_t start = text.rfind('\n') + 1;  // npos + 1 == 0
  // Memory is had and touched before the clock starts: only conversions count.
  std::vector<double> values(n);
  std::vector<char> buf(kWriteChunk);
  const int out = ::open("/dev/null", O_WRONLY);
  const auto t0 = std::chrono::steady_clock::now();
  bare_from_chars(std::string_view(text).substr(start), values);
  const auto t1 = std::chrono::steady_clock::now();
  char* p = buf.data();
  for (const double x : values) {
    if (buf.data() + buf.size() - p < 32) {
      if (::write(out, buf.data(), static_cast<std::size_t>(p - buf.data())) < 0) return 1;
      p = buf.data();
    }
    *p++ = ' ';
    p = std::to_chars(p, buf.data() + buf.size(), x, std::chars_format::scientific, 16).ptr;
  }
  if (::write(out, buf.data(), static_cast<std::size_t>(p - buf.data())) < 0) return 1;
  ::close(out);
  const auto t2 = std::chrono::steady_clock::now();
  const auto s = [](auto d) { return std::chrono::duration<double>(d).count(); };
  std::printf("from_chars %.4f s  to_chars %.4f s  total %.4f s\n", s(t1 - t0), s(t2 - t1), s(t2 - t0));
  return 0;
}

/// DEST made a byte-for-byte copy of SOURCE, so that a run which revises or
/// continues a file in place finds it as it was, without a shell in the timing.
bool copy_file(const std::string& source, const std::string& dest) {
  const int in = ::open(source.c_str(), O_RDONLY);
  if (in < 0) {
    std::perror(source.c_str());
    return false;
  }
  ::unlink(dest.c_str());
  const int out = ::open(dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) {
    std::perror(dest.c_str());
    ::close(in);
    return false;
  }
  std::vector<char> buf(1 << 20);
  bool ok = true;
  for (ssize_t got; ok && (got = ::read(in, buf.data(), buf.size())) != 0;) {
    if (got < 0) {
      ok = false;
      break;
    }
    for (ssize_t done = 0; ok && done < got;) {
      const ssize_t put = ::write(out, buf.data() + done, static_cast<std::size_t>(got - done));
      ok = put > 0;
      done += put;
    }
  }
  if (!ok) std::perror(dest.c_str());
  ::close(in);
  return ::close(out) == 0 && ok;
}

/// Whole-process runs: fork, exec, wait4 for the child's own peak memory.
int spawn(int status_wanted, int runs, const char* input, const char* fresh, char** argv) {
  std::vector<double> seconds;
  long max_rss_kib = 0;
  const std::string_view fresh_arg(fresh);
  const std::size_t eq = fresh_arg.find('=');
  for (int i = 0; i < runs; ++i) {
    if (eq != std::string_view::npos) {
      if (!copy_file(std::string(fresh_arg.substr(eq + 1)), std::string(fresh_arg.substr(0, eq)))) return 1;
    } else if (fresh_arg != "-") {
      ::unlink(fresh);
    }
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) {
      std::perror("fork");
      return 1;
    }
    if (pid == 0) {
      const int in = ::open(input, O_RDONLY);
      const int out = ::open("/dev/null", O_WRONLY);
      if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0) ::_exit(126);
      ::execv(argv[0], argv);
      ::_exit(127);
    }
    int status = 0;
    struct rusage usage{};
    if (::wait4(pid, &status, 0, &usage) < 0) {
      std::perror("wait4");
      return 1;
    }
    const auto t1 = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != status_wanted) {
      std::fprintf(stderr, "%s: run %d ended with status %d\n", argv[0], i + 1, status);
      return 1;
    }
    seconds.push_back(std::chrono::duration<double>(t1 - t0).count());
    max_rss_kib = std::max(max_rss_kib, usage.ru_maxrss);
  }
  std::sort(seconds.begin(), seconds.end());
  const std::size_t n = seconds.size();
  const double median = n % 2 == 1 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
  std::printf("median %.6f s  min %.6f s  max_rss %ld KiB  runs %zu\n", median, seconds.front(),
              max_rss_kib, n);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--bare-convert") == 0)
    return bare_convert(argv[2], static_cast<std::size_t>(std::strtoull(argv[3], nullptr, 10)));
  if (argc >= 6 && std::strcmp(argv[1], "--spawn") == 0)
    return spawn(0, std::atoi(argv[2]), argv[3], argv[4], argv + 5);
  if (argc >= 7 && std::strcmp(argv[1], "--spawn-status") == 0)
    return spawn(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], argv[5], argv + 6);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
