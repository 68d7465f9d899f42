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
#     as JSON, and --diff against a file that differs in nmodels), continued
#     from before its last two questions (--continue) and revised with
#     --from FILE --set nmodels=5, each beside the wizard run that writes the
#     file fed three ways (values on one line, 1,000 values a line, the
#     file's own --answers; the verdicts use the last); every result is
#     checked against the file it must be;
#  5. a change on the form in the browser (POST /answer, whole requests);
#  6. the form's server beside clients without the token that hold
#     connections (idle, slow), under header floods and a long chunked body,
#     and stopped with connections open (bench/web_clients.py).
# Needs python3 and a C compiler. Whole processes are timed by the bench
# binary itself (fork, exec, wait4): Debian's hyperfine feeds standard input
# only through a shell, whose start costs as much as a typical run.
# The machine should be otherwise idle: the load is printed first and last.
#
# SPAWN=PATH times the whole processes with another build's bench binary, e.g.
# to run this script against a build older than bench --spawn-status and
# --spawn's DEST=SOURCE copies (section 1 still uses BUILD_DIR's bench).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
runs=${2:-7}
wizard=$build/trishear-options
bench=$build/bench
spawn=${SPAWN:-$bench}
nvalues=1000000
for f in "$wizard" "$bench" "$spawn"; do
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
    if "items_per_second" not in runs[name]:  # timed per call, not per value (the form's walk)
        print("%-34s %9s %9s %9s  (%.3g %s a call)" % (name, "-", "-", "-", runs[name]["cpu_time"], runs[name]["time_unit"]))
        continue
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
with open("values-1000.txt", "w") as f:
    for i in range(0, n, 1000):
        f.write(" ".join(repr(v) for v in values[i:i + 1000]) + "\n")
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
"$spawn" --spawn "$runs" /dev/null - "$bench" --bare-convert values.txt "$nvalues" | sed 's/^/  /'
echo "the wizard, $runs runs, the options file created afresh each time:"
"$spawn" --spawn "$runs" answers.txt options.txt "$wizard" | tee whole.txt | sed 's/^/  /'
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
  w=$("$spawn" --spawn 1000 typical.txt options.txt "$wizard")
  c=$("$spawn" --spawn 1000 /dev/null - "$work/hello")
  echo "  wizard: $w"
  echo "  C:      $c"
  awk -v a="$(field median <<< "$w")" -v b="$(field median <<< "$c")" 'BEGIN { print a / b }' >> typical-ratios.txt
done
typical=$(median < typical-ratios.txt)

# -- 4. the 1,000,000-value options file read back, continued and revised ---
#
# Each figure is set beside the wizard run that writes the same file, fed
# three ways: the values on one answer line (section 2), 1,000 values a line,
# and the file's own `trishear-options-explain --answers`. The verdicts use
# the last: it is the run a user repeats from the file itself, and it does
# not depend on how someone chose to lay out the values.

explain=$build/trishear-options-explain
explained=no
if [[ -x $explain ]]; then
  explained=yes
  "$wizard" < answers.txt > /dev/null
  cp options.txt options-written.txt
  record=$(awk 'length > max { max = length } END { print max }' options.txt)
  echo
  echo "== 4. the $nvalues-value options file read back, continued and revised ($(wc -c < options.txt) bytes, longest line $record bytes)"
  answers "$nvalues" values-1000.txt > answers-1000.txt
  "$wizard" < answers-1000.txt > /dev/null
  cmp -s options.txt options-written.txt || { echo "1,000 values a line do not write the same options file" >&2; exit 1; }
  "$explain" --answers options.txt > own.txt
  "$wizard" < own.txt > /dev/null
  cmp -s options.txt options-written.txt || { echo "the file's own answers do not write it again" >&2; exit 1; }
  echo "checked: the answers on one line, 1,000 values a line ($(wc -l < answers-1000.txt) lines) and the file's own"
  echo "--answers ($(wc -c < own.txt) bytes) each write the same options file"
  # The second file differs in nmodels only: the file a revision with
  # --set nmodels=5 writes, and the other side of --diff.
  sed '1s/.*/options-b.txt/;10s/.*/5/' answers.txt > answers-b.txt
  "$wizard" < answers-b.txt > /dev/null
  "$explain" --answers options-b.txt > own-b.txt
  cp options-b.txt options-b-written.txt
  "$wizard" < own-b.txt > /dev/null
  cmp -s options-b.txt options-b-written.txt || { echo "the second file's own answers do not write it again" >&2; exit 1; }
  { ! cmp -s options.txt options-b.txt && cmp -s <(sed 8d options.txt) <(sed 8d options-b.txt); } ||
    { echo "the second file does not differ from the first in nmodels alone" >&2; exit 1; }
  head -n -2 options.txt > stopped.txt
  printf '0\nresults.txt\n' > rest.txt

  # The runs are interleaved, one of each figure a round, so that a change
  # of load on a shared machine falls on every figure alike; each figure is
  # the median of its runs and the highest peak among them.
  one() {  # $1: name of the figure, $2: exit status wanted; then bench --spawn's arguments after RUNS
    local name=$1 status=$2
    shift 2
    "$spawn" --spawn-status "$status" 1 "$@" >> "m-$name.runs"
  }
  figures=(wizard-line wizard-1000 wizard-own wizard-b-own list check answers json diff continue from from-save_file)
  for ((round = 1; round <= runs; round++)); do
    one wizard-line 0 answers.txt options.txt "$wizard"
    one wizard-1000 0 answers-1000.txt options.txt "$wizard"
    one wizard-own 0 own.txt options.txt "$wizard"
    one wizard-b-own 0 own-b.txt options-b.txt "$wizard"
    one list 0 /dev/null - "$explain" options.txt
    one check 0 /dev/null - "$explain" --check options.txt
    one answers 0 /dev/null - "$explain" --answers options.txt
    one json 0 /dev/null - "$explain" --json options.txt
    one diff 1 /dev/null - "$explain" --diff options.txt options-b.txt  # the files differ: status 1
    # Runs that change a file in place get a fresh copy before each run,
    # off the clock.
    one continue 0 rest.txt s.txt=stopped.txt "$wizard" --continue s.txt
    cmp -s s.txt options.txt || { echo "--continue did not write the options file again" >&2; exit 1; }
    one from 0 /dev/null rev.txt=options.txt "$wizard" --from rev.txt --set nmodels=5
    cmp -s rev.txt options-b.txt || { echo "--from --set nmodels=5 did not write the second file" >&2; exit 1; }
    # The earlier figure: a revision that changes no answer the run tests
    # again (kept to compare with; its warning about the shared results file
    # is left out).
    one from-save_file 0 /dev/null new.txt "$wizard" --from options.txt --set save_file=new.txt 2> from-save.err ||
      { cat from-save.err >&2; exit 1; }
    cmp -s new.txt options.txt || { echo "--from --set save_file=new.txt did not write the options file again" >&2; exit 1; }
  done
  echo "$runs rounds, each running every figure once in this order:"
  for name in "${figures[@]}"; do
    t=$(field median < "m-$name.runs" | median)
    low=$(field median < "m-$name.runs" | sort -g | head -n 1)
    peak=$(field max_rss < "m-$name.runs" | sort -g | tail -n 1)
    printf 'median %.6f s  min %.6f s  max_rss %d KiB  runs %d\n' "$t" "$low" "$peak" "$(wc -l < "m-$name.runs")" > "m-$name.txt"
    printf '  %-14s %s\n' "$name" "$(cat "m-$name.txt")"
  done
fi

# -- 5. a change on the form in the browser ---------------------------------

web=$build/trishear-options-web
if [[ -x $web && $explained == yes ]]; then
  echo
  echo "== 5. a change on the form in the browser: POST /answer answered, whole requests"
  "$explain" --answers "$here/tests/dialogues/full-typical/options" |
    sed "1s/^[^!]*!/options.txt !/" > typical-keyed.txt
  "$explain" --answers options.txt | sed "1s/^[^!]*!/options.txt !/" > rebuild.txt
  python3 - "$web" typical-keyed.txt rebuild.txt "$(field median < m-wizard-own.txt)" <<'EOF'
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
                   "Origin": "http://127.0.0.1:" + port, "Trishear-Options-Token": token}
        conn.request("GET", "/form", headers=headers)  # as the page does first
        revision = json.loads(conn.getresponse().read())["revision"]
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

# -- 6. the form's server beside clients that hold it ------------------------

if [[ -x $web ]]; then
  echo
  echo "== 6. the form's server beside clients that hold it (bench/web_clients.py)"
  python3 "$here/bench/web_clients.py" "$web"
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
  echo
  echo "== reading back, continuing and revising the $nvalues-value file, against the wizard run that writes it"
  echo "time: median of $runs interleaved runs; peak: highest resident memory of those runs. The wizard fed three ways:"
  for w in line 1000 own b-own; do
    printf '  %-12s %8.3f s  %7d KiB\n' "wizard-$w" "$(field median < "m-wizard-$w.txt")" "$(field max_rss < "m-wizard-$w.txt")"
  done
  echo "  (line: the values on one answer line; 1000: 1,000 values a line; own: the file's own --answers;"
  echo "   b-own: the same for the second file, nmodels 5, the other side of --diff)"
  echo "VERDICTS USE THE WIZARD FED THE FILE'S OWN --answers (own; for --diff the two files' own runs)."
  echo
  printf '%-16s %8s %8s %8s %8s %8s %9s %8s %s\n' measure "time s" "/line" "/1000" "/own" "target" "peak KiB" "/own" "verdict (time, memory <= 2x)"
  {
    for m in from continue from-save_file list check answers json diff; do
      echo "$m $(field median < "m-$m.txt") $(field max_rss < "m-$m.txt")"
    done
  } | awk -v wl="$(field median < m-wizard-line.txt)" -v w1="$(field median < m-wizard-1000.txt)" \
          -v wo="$(field median < m-wizard-own.txt)" -v ro="$(field max_rss < m-wizard-own.txt)" \
          -v rb="$(field max_rss < m-wizard-b-own.txt)" -v tl="$(field median < m-list.txt)" '
    function verdict(ok) { return ok ? "met" : "NOT MET" }
    {
      m = $1; t = $2; r = $3
      if (m == "from" || m == "continue") target = 1.5
      else if (m == "from-save_file") target = 0
      else target = 1.2
      if (m == "diff") {
        # Against one listing in time, and the two wizard runs together in memory.
        printf "%-16s %8.3f %8.2f %8.2f %8.2f %8s %9d %8.2f %s, %s\n", "--diff", t, t / wl, t / w1, t / wo,
               sprintf("%.2fL", t / tl), r, r / (ro + rb),
               verdict(t <= 2 * tl) " (2x one listing)", verdict(r <= 2 * (ro + rb)) " (2x the two runs)"
        next
      }
      label = m == "list" ? "listing" : m == "from" ? "--from nmodels=5" : m == "from-save_file" ? "--from save_file" : "--" m
      printf "%-16s %8.3f %8.2f %8.2f %8.2f %8s %9d %8.2f %s\n", label, t, t / wl, t / w1, t / wo,
             target ? sprintf("%.1f", target) : "-", r, r / ro,
             target ? verdict(t / wo <= target) ", " verdict(r <= 2 * ro) : "(no target: changes no tested answer)"
    }'
  echo "(--diff: its time column /own is against one wizard run; its target column is its time over one listing's,"
  echo " L; its memory /own is against the two wizard runs' peaks added)"
else
  echo "(trishear-options-explain not built: no read-back figures)"
fi
echo "== $(uptime)"
