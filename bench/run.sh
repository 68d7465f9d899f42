#!/usr/bin/env bash
# Whole-process benchmarks of the wizard.
#
#   bench/run_whole.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR (default: build) must hold trishear-options and bench, i.e. be
# configured with -DBUILD_BENCHMARKS=ON. It measures, as whole processes:
#  1. a run whose initial model is 1,000,000 doubles (search method 7): the
#     options file is checked against an independently formatted expectation,
#     then the median wall time and peak resident memory of RUNS runs are
#     set beside the bare from_chars/to_chars conversions of the same values;
#  2. a typical run (about 40 answers) beside a C program that prints one line.
# Needs python3 and a C compiler; uses hyperfine too when it is installed.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
runs=${2:-7}
wizard=$build/trishear-options
bench=$build/bench
nvalues=1000000
for f in "$wizard" "$bench"; do
  [[ -x $f ]] || { echo "missing $f (configure with -DBUILD_BENCHMARKS=ON and build)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch dip.txt params.txt

echo "== load: $(uptime)"

# -- 1. the 1,000,000-value run --------------------------------------------

# The answers: one data type (dips), final tip, no constraint, straight ramp,
# parameter file, method 7 with a specified initial model of nvalues values,
# 2 temperature levels, fit to a flat line, no age order, probability, no
# fitting or propagation of uncertainties, dip uncertainty, results file.
answers() {  # $1: number of values, $2: file holding the values line
  printf 'options.txt\n1\n2\ndip.txt\n2\n0\n1\nparams.txt\n7\n100000\n0\n2\n%s\n' "$1"
  cat "$2"
  printf '2\n1\n0\n2\n0\n0\n2.5\n0\nresults.txt\n'
}

python3 - "$nvalues" <<'EOF'
import random, sys
n = int(sys.argv[1])
rng = random.Random(7)
values = [rng.uniform(-1, 1) * 10.0 ** rng.randint(-5, 8) for _ in range(n)]
values[:6] = [0.0, -0.0, 0.1, 1e16, 12345678901234567.0, 1e17]  # edges of the two forms
with open("values.txt", "w") as f:
    f.write(" ".join(repr(v) for v in values) + "\n")
with open("small.txt", "w") as f:
    f.write("1.5 -2.5 0.05\n")
EOF
answers "$nvalues" values.txt > answers.txt
answers 3 small.txt > answers-small.txt
echo "== answer file: $(wc -c < answers.txt) bytes, $nvalues values on one line"

# The small run gives every record but the two that depend on the model size.
"$wizard" < answers-small.txt > /dev/null && mv options.txt options-small.txt
"$wizard" < answers.txt > /dev/null
python3 - "$nvalues" <<'EOF'
import math, sys
n = int(sys.argv[1])

def field(x):
    """The 25-position double field, formatted here independently."""
    if math.isnan(x):
        return "NaN".rjust(25)
    if math.isinf(x):
        return ("-Infinity" if x < 0 else "Infinity").rjust(25)
    m = abs(x)
    if m == 0:
        return (("-" if math.copysign(1, x) < 0 else "") + "0." + "0" * 16).rjust(20) + " " * 5
    if m < 0.1 or m >= 1e17:
        mantissa, exp = ("%.16E" % x).split("E")
        return (mantissa + "E" + exp[0] + "%03d" % abs(int(exp))).rjust(25)
    k = len(str(int(m))) - 1 if m >= 1 else -1
    s = "%.*f" % (16 - k, x)
    if k == 16:
        s += "."
    return s.rjust(20) + " " * 5

values = [float(t) for t in open("values.txt").read().split()]
assert len(values) == n
small = open("options-small.txt", "rb").read().split(b"\r\n")
big = open("options.txt", "rb").read().split(b"\r\n")
list_line = b"".join(b" " + field(v).encode() for v in values)
expected = list(small)
i = expected.index(b"".join(b" " + field(v).encode() for v in (1.5, -2.5, 0.05)))
t = expected.index(b" nparams_total") + 1
assert expected[t] == b" %11d" % 3, "nparams_total record"
expected[t] = b" %11d" % n
expected[i] = list_line
if big != expected:
    bad = next(j for j, (a, b) in enumerate(zip(big, expected)) if a != b) if len(big) == len(expected) else -1
    sys.exit("options file differs from the expectation (line %d)" % (bad + 1))
back = [float(big[i][k * 26 + 1:(k + 1) * 26]) for k in range(n)]
assert all(a == b or (a != a and b != b) for a, b in zip(back, values)), "values do not read back"
print("== options file checked: %d records, %d values written back exactly, %d bytes"
      % (len(big) - 1, n, sum(len(l) + 2 for l in big) - 2))
EOF

echo "== bare conversions of the same values (from_chars + to_chars, in one process, 3 times):"
for _ in 1 2 3; do "$bench" --bare-convert values.txt "$nvalues"; done
echo "== bare conversions as a whole process (reads the file, converts both ways):"
"$bench" --spawn "$runs" /dev/null - "$bench" --bare-convert values.txt "$nvalues"
echo "== wizard, $nvalues values, $runs runs (options file created afresh each run):"
"$bench" --spawn "$runs" answers.txt options.txt "$wizard"

# -- 2. a typical run beside a C program that prints one line ---------------

cp "$here/tests/dialogues/full-typical/answers" typical.txt
touch bed.txt
cat > hello.c <<'EOF'
#include <stdio.h>
int main(void) { puts(" Enter name of a file to save the options to: "); return 0; }
EOF
cc -O2 -o hello hello.c
"$wizard" < typical.txt > /dev/null
echo "== typical run ($(wc -l < typical.txt) answers) and a C program printing one line, 2000 runs each:"
for round in 1 2; do
  printf 'wizard: '; "$bench" --spawn 2000 typical.txt options.txt "$wizard"
  printf 'C:      '; "$bench" --spawn 2000 /dev/null - "$work/hello"
done
if command -v hyperfine > /dev/null; then
  echo "== the same with hyperfine:"
  hyperfine --warmup 50 --runs 1000 --style basic "$wizard < typical.txt > /dev/null" \
    "$work/hello > /dev/null" 2>&1 | grep -E 'Time|Range|faster|±'
fi
