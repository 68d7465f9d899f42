#!/usr/bin/env bash
# Every benchmark of the wizard, side by side with its baseline, and the
# ratios against the targets.
#
#   bench/run.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR (default: build) must hold trishear-options and bench, i.e. be
# configured with -DBUILD_BENCHMARKS=ON. It measures:
#  1. the answer reader and the record writer beside bare std::from_chars and
#     std::to_chars loops over the same bytes and values (bench binary);
#  2. as whole processes, a run whose initial model is 1,000,000 doubles
#     (search method 7): the options file is checked against an independently
#     formatted expectation, then the median wall time and peak resident
#     memory of RUNS runs are set beside the bare conversions of the values;
#  3. as whole processes, a typical run (38 answers) beside a C program that
#     prints one line;
#  4. as whole processes, the options file of the 1,000,000-value run read
#     back by trishear-options-explain (listed, checked, turned into answers,
#     and as JSON) beside the wizard run that wrote it; the answers are
#     checked to write the file again.
# Needs python3 and a C compiler. Whole processes are timed by the bench
# binary itself (fork, exec, wait4): Debian's hyperfine feeds standard input
# only through a shell, whose start costs as much as a typical run.
# The machine should be otherwise idle: the load is printed first.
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
touch dip.txt params.txt bed.txt

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
field() { sed -E "s/.*$1 ([0-9.]+).*/\\1/"; }  # the number after a word in a --spawn line

echo "== $(uptime)"
echo "== $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"

# -- 1. reader and writer beside the bare conversions ----------------------

echo
echo "== 1. reader and writer (5 repetitions, medians of CPU time)"
"$bench" --benchmark_min_time=0.3 --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=json --benchmark_out=micro.json --benchmark_out_format=json > /dev/null 2> micro.err
python3 - <<'EOF'
import json
runs = {b["run_name"]: b for b in json.load(open("micro.json"))["benchmarks"] if b["aggregate_name"] == "median"}
def ns(name):  # CPU time per value (rates are counted on CPU time)
    return 1e9 / runs[name]["items_per_second"]
def mbs(name):
    return runs[name]["bytes_per_second"] / 1e6
print("%-34s %9s %9s %9s" % ("benchmark", "ns/value", "Mvalues/s", "MB/s"))
for name in runs:
    print("%-34s %9.1f %9.2f %9.1f" % (name, ns(name), 1e3 / ns(name), mbs(name)))
print()
rows = [
    ("read integers", "BM_ReadInts", "BM_BareFromCharsInts", None),
    ("read doubles, plain", "BM_ReadDoubles/style:0", "BM_BareFromCharsDoubles/style:0", 1.5),
    ("read doubles, E exponents", "BM_ReadDoubles/style:1", "BM_BareFromCharsDoubles/style:1", 1.5),
    ("read doubles, D exponents (*)", "BM_ReadDoubles/style:2", "BM_BareFromCharsDoubles/style:2", 1.5),
    ("double field", "BM_FormatReal", "BM_BareToChars", None),
    ("real list record", "BM_RealListRecord", "BM_BareToChars", 1.3),
]
print("%-31s %7s %7s  %s" % ("ratio to the bare loop", "ratio", "target", ""))
for label, ours, bare, target in rows:
    r = ns(ours) / ns(bare)
    verdict = "" if target is None else ("met" if r <= target else "NOT MET")
    print("%-31s %7.2f %7s  %s" % (label, r, "-" if target is None else "%.1f" % target, verdict))
print("(*) from_chars reads no D exponent: its loop reads the same values with E, same length.")
EOF

# -- 2. the 1,000,000-value run --------------------------------------------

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
echo
echo "== 2. whole run with $nvalues values on one answer line ($(wc -c < answers.txt) bytes of answers)"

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
expected = list(small)
i = expected.index(b"".join(b" " + field(v).encode() for v in (1.5, -2.5, 0.05)))
t = expected.index(b" nparams_total") + 1
assert expected[t] == b" %11d" % 3, "nparams_total record"
expected[t] = b" %11d" % n
expected[i] = b"".join(b" " + field(v).encode() for v in values)
if big != expected:
    bad = next((j for j, (a, b) in enumerate(zip(big, expected)) if a != b), min(len(big), len(expected)))
    sys.exit("options file differs from the expectation at line %d" % (bad + 1))
back = [float(big[i][k * 26 + 1:(k + 1) * 26]) for k in range(n)]
assert back == values, "values do not read back"
print("options file checked: %d records, the %d values written back exactly (%d bytes)"
      % (len(big) - 1, n, sum(len(l) + 2 for l in big) - 2))
EOF

echo "bare conversions of the same values in one process (from_chars, then to_chars to /dev/null):"
for _ in 1 2 3 4 5; do "$bench" --bare-convert values.txt "$nvalues"; done | tee bare.txt | sed 's/^/  /'
bare=$(field total < bare.txt | median)
echo "the same as a whole process (reading the file whole, then converting):"
"$bench" --spawn "$runs" /dev/null - "$bench" --bare-convert values.txt "$nvalues" | sed 's/^/  /'
echo "the wizard, $runs runs, the options file created afresh each time:"
"$bench" --spawn "$runs" answers.txt options.txt "$wizard" | tee whole.txt | sed 's/^/  /'
whole=$(field median < whole.txt)
rss=$(field max_rss < whole.txt)

# -- 3. a typical run beside a C program that prints one line ---------------

cp "$here/tests/dialogues/full-typical/answers" typical.txt
cat > hello.c <<'EOF'
#include <stdio.h>
int main(void) { puts(" Enter name of a file to save the options to: "); return 0; }
EOF
cc -O2 -o hello hello.c
"$wizard" < typical.txt > /dev/null
echo
echo "== 3. typical run ($(wc -l < typical.txt) answers) and a C program printing one line, 1000 runs a round"
: > typical-ratios.txt
for round in 1 2 3 4 5; do
  w=$("$bench" --spawn 1000 typical.txt options.txt "$wizard")
  c=$("$bench" --spawn 1000 /dev/null - "$work/hello")
  echo "  wizard: $w"
  echo "  C:      $c"
  awk -v a="$(field median <<< "$w")" -v b="$(field median <<< "$c")" 'BEGIN { print a / b }' >> typical-ratios.txt
done
typical=$(median < typical-ratios.txt)

# -- 4. the 1,000,000-value options file read back ----------------------------

explain=$build/trishear-options-explain
explained=no
if [[ -x $explain ]]; then
  explained=yes
  "$wizard" < answers.txt > /dev/null
  record=$(awk 'length > max { max = length } END { print max }' options.txt)
  echo
  echo "== 4. the $nvalues-value options file read back ($(wc -c < options.txt) bytes, longest line $record bytes)"
  "$explain" --answers options.txt > rebuild.txt
  cp options.txt options-written.txt
  "$wizard" < rebuild.txt > /dev/null
  cmp -s options.txt options-written.txt || { echo "the answers do not write the options file again" >&2; exit 1; }
  echo "answers checked: fed to the wizard they write the options file again ($(wc -c < rebuild.txt) bytes of answers)"
  echo "the wizard run that wrote it, $runs runs:"
  "$bench" --spawn "$runs" answers.txt options.txt "$wizard" | tee explain-wizard.txt | sed 's/^/  /'
  for mode in list check answers json; do
    args=(options.txt)
    [[ $mode == list ]] || args=(--$mode options.txt)
    echo "trishear-options-explain ${args[*]}, $runs runs:"
    "$bench" --spawn "$runs" /dev/null - "$explain" "${args[@]}" | tee "explain-$mode.txt" | sed 's/^/  /'
  done
  # The same file stopped before its last two questions, continued; and
  # revised whole into another file.
  head -n -2 options.txt > stopped.txt
  printf '0\nresults.txt\n' > rest.txt
  echo "trishear-options --continue (the file stopped before its last two questions), $runs runs:"
  "$bench" --spawn "$runs" rest.txt - /bin/sh -c "cp stopped.txt s.txt && exec '$wizard' --continue s.txt" |
    tee continue.txt | sed 's/^/  /'
  cmp -s s.txt options.txt || { echo "--continue did not write the options file again" >&2; exit 1; }
  echo "trishear-options --from options.txt --set save_file=new.txt, $runs runs:"
  "$bench" --spawn "$runs" /dev/null new.txt "$wizard" --from options.txt --set save_file=new.txt |
    tee from.txt | sed 's/^/  /'
  cmp -s new.txt options.txt || { echo "--from did not write the options file again" >&2; exit 1; }
fi

# -- 5. a change on the form in the browser ---------------------------------

web=$build/trishear-options-web
if [[ -x $web && $explained == yes ]]; then
  echo
  echo "== 5. a change on the form in the browser: POST /answer answered, whole requests"
  "$explain" --answers "$here/tests/dialogues/full-typical/options" |
    sed "1s/^[^!]*!/options.txt !/" > typical-keyed.txt
  python3 - "$web" typical-keyed.txt rebuild.txt "$(field median < explain-wizard.txt)" <<'EOF'
import http.client, json, re, statistics, subprocess, sys, time
web, typical, million, wizard_run = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])

def keyed(path):
    """(key, answer) of a labelled answer file."""
    for line in open(path, encoding="utf-8"):
        value, _, label = line.rstrip("\n").partition(" ! ")
        yield label.split(":", 1)[0], value

def timed_changes(path, runs):
    server = subprocess.Popen([web], stdout=subprocess.PIPE, text=True)
    try:
        port, token = re.search(r":(\d+)/\?token=(\w+)", server.stdout.readline()).groups()
        conn = http.client.HTTPConnection("127.0.0.1", int(port))
        headers = {"Host": "127.0.0.1:" + port, "Content-Type": "application/json",
                   "Cookie": "trishear_options_%s=%s" % (port, token)}
        revision = 1
        def post(key, value):
            nonlocal revision
            conn.request("POST", "/answer", json.dumps({"revision": revision, "key": key,
                                                        "value": value}), headers)
            r = conn.getresponse()
            state = json.loads(r.read())
            assert r.status == 200, r.status
            revision = state["revision"]
            return state
        for key, value in keyed(path):
            state = post(key, value)
        assert state["complete"], "the answers do not make a whole form"
        seconds = []
        for i in range(runs):
            t0 = time.perf_counter()
            post("nmodels", "200000" if i % 2 == 0 else "100000")
            seconds.append(time.perf_counter() - t0)
        return statistics.median(seconds)
    finally:
        server.terminate()
        server.wait()

typical_s = timed_changes(typical, 200)
million_s = timed_changes(million, 7)
print("  typical run, a change: median %.2f ms (target 5 ms: %s)"
      % (typical_s * 1e3, "met" if typical_s <= 0.005 else "NOT MET"))
print("  1,000,000-value run, a change: median %.3f s, the wizard run %.3f s (target: within it: %s)"
      % (million_s, wizard_run, "met" if million_s <= wizard_run else "NOT MET"))
EOF
fi

# -- summary -----------------------------------------------------------------

echo
echo "== targets of the whole runs"
awk -v w="$whole" -v b="$bare" -v r="$rss" -v t="$typical" -v n="$nvalues" 'BEGIN {
  limit = 8 * n / 1024 + 16 * 1024
  printf "%-46s %s\n", "1,000,000-value run / bare conversions", sprintf("%.3f s / %.3f s = %.2f (target 2: %s)", w, b, w / b, w / b <= 2 ? "met" : "NOT MET")
  printf "%-46s %s\n", "peak resident memory", sprintf("%d KiB (target under %d KiB: %s)", r, limit, r < limit ? "met" : "NOT MET")
  printf "%-46s %s\n", "typical run / C program printing one line", sprintf("%.2f, median of 5 rounds (target 1.2: %s)", t, t <= 1.2 ? "met" : "NOT MET")
}'
if [[ $explained == yes ]]; then
  w=$(field median < explain-wizard.txt)
  for mode in list check answers json; do
    awk -v m="$mode" -v t="$(field median < "explain-$mode.txt")" -v r="$(field max_rss < "explain-$mode.txt")" \
        -v w="$w" -v rec="$record" -v mode="$mode" 'BEGIN {
      target = mode == "json" ? "none" : (t / w <= 2 ? "met" : "NOT MET")
      printf "%-46s %s\n", "explain " m " / the wizard run", sprintf("%.3f s / %.3f s = %.2f (target 2: %s), peak %d KiB = %.1f x the longest record", t, w, t / w, target, r, r * 1024 / rec)
    }'
  done
  for mode in continue from; do
    awk -v m="$mode" -v t="$(field median < "$mode.txt")" -v r="$(field max_rss < "$mode.txt")" -v w="$w" 'BEGIN {
      printf "%-46s %s\n", "--" m " / the wizard run", sprintf("%.3f s / %.3f s = %.2f (target 2: %s), peak %d KiB", t, w, t / w, t / w <= 2 ? "met" : "NOT MET", r)
    }'
  done
else
  echo "(trishear-options-explain not built: no read-back figures)"
fi
echo "== $(uptime)"
