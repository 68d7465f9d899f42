/// What a change on the form in the browser costs the server: one walk of
/// the dialogue over the answers held (walk_form), for the typical run and
/// for a run whose initial model is 1,000,000 values.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "common/keyed.h"
#include "form/form.h"

namespace {

/// The data files the answers name, in a folder of their own.
void enter_data_folder() {
  static bool done = false;
  if (done) return;
  char dir[] = "/tmp/bench-form-XXXXXX";
  if (::mkdtemp(dir) == nullptr || ::chdir(dir) != 0) std::abort();
  for (const char* name : {"bed.txt", "dip.txt", "params.txt"}) std::ofstream(name) << "0 0\n";
  done = true;
}

std::map<std::string, std::string> by_key(const std::string& stream) {
  std::map<std::string, std::string> answers;
  for (const app::KeyedAnswer& k : app::label_answers(stream)) answers[k.key] = k.text;
  return answers;
}

std::map<std::string, std::string> typical() {
  std::ifstream f(std::string(DIALOGUE_DIR) + "/full-typical/answers");
  std::stringstream s;
  s << f.rdbuf();
  return by_key(s.str());
}

/// bench/run.sh's 1,000,000-value run: method 7 and a specified initial
/// model of that many values.
std::map<std::string, std::string> million() {
  constexpr std::size_t n = 1000000;
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> u(-1, 1);
  std::string values;
  char buf[32];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%s%.15g", i ? " " : "", u(rng) * 1e4);
    values += buf;
  }
  return by_key("options.txt\n1\n2\ndip.txt\n2\n0\n1\nparams.txt\n7\n100000\n0\n2\n" +
                std::to_string(n) + "\n" + values + "\n2\n1\n0\n2\n0\n0\n2.5\n0\nresults.txt\n");
}

/// One change: an answer set, the form walked again.
void change_and_walk(benchmark::State& state, std::map<std::string, std::string> answers) {
  enter_data_folder();
  if (!app::walk_form(answers).complete()) {
    state.SkipWithError("the answers do not make a whole form");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    answers["nmodels"] = (++i % 2) ? "100000" : "200000";
    const app::Form f = app::walk_form(answers);
    benchmark::DoNotOptimize(f.questions.data());
  }
}

void BM_FormChangeTypical(benchmark::State& state) { change_and_walk(state, typical()); }
void BM_FormChangeMillion(benchmark::State& state) { change_and_walk(state, million()); }

BENCHMARK(BM_FormChangeTypical)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormChangeMillion)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
