#!/usr/bin/env bash
# Whole-process checks of the explainer and of continuing a stopped run:
# exit statuses, files that cannot be read, the resume pipeline as the
# README gives it, and the extra diagnostic line on a terminal.
# Usage: explain_process_test.sh path/to/trishear-options path/to/trishear-options-explain
set -u
. "$(dirname "$(readlink -f "$0")")/check.sh"
wizard_bin=$(readlink -f "$1")
explain_bin=$(readlink -f "$2")
fixtures=$(cd "$(dirname "$0")/dialogues" && pwd)
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# The names the resume line gives, found on the PATH.
mkdir bin
cp "$wizard_bin" bin/trishear-options
cp "$explain_bin" bin/trishear-options-explain
chmod 755 bin bin/*
export PATH="$work/bin:$PATH"
touch bed.txt dip.txt params.txt

# -- exit statuses and messages -------------------------------------------------

# A run stopped right after a count of 2147483647 model parameters leaves 12
# lines. Reading them back takes no memory for the list the count sizes, so
# the verdict is the same under an address-space limit (as under the
# sanitizers) as without one.
printf 'big.txt\n1\n1\nbed.txt\n0\n2\n0\n1\nparams.txt\n7\n1000\n2\n1\n10\n2\n2147483647\n' >big-count.txt
trishear-options <big-count.txt >/dev/null 2>&1
check "a huge count: the stopped run leaves 12 lines" test "$(wc -l <big.txt)" -eq 12
trishear-options-explain --check big.txt >free.txt 2>&1
check "a huge count: the file ends early" grep -q "^ends early after line 12" free.txt
# The sanitizers' shadow memory cannot live under such a limit.
if ! grep -qa __asan_init "$explain_bin"; then
  bash -c 'ulimit -v 4000000; exec "$0" --check big.txt' "$(command -v trishear-options-explain)" >limited.txt 2>&1
  check "a huge count: the same verdict under a memory limit" cmp -s free.txt limited.txt
fi

trishear-options-explain --help >out.txt 2>err.txt
check "--help exit status" test $? -eq 0
check "--help usage" grep -q "^usage: trishear-options-explain" out.txt
trishear-options-explain --version >out.txt 2>err.txt
check "--version exit status" test $? -eq 0
check "--version line" grep -Eq "^trishear-options-explain [0-9]+\.[0-9]+\.[0-9]+" out.txt
trishear-options-explain >out.txt 2>err.txt
check "no FILE exit status" test $? -eq 2
check "no FILE usage on stderr" grep -q "^usage:" err.txt
trishear-options-explain missing.txt >out.txt 2>err.txt
check "missing file exit status" test $? -eq 2
check "missing file message" grep -q "cannot open missing.txt: No such file or directory" err.txt
mkdir folder
trishear-options-explain folder >out.txt 2>err.txt
check "folder exit status" test $? -eq 2
check "folder message" grep -q "folder is a folder" err.txt

cp "$fixtures/full-typical/options" typical.txt
trishear-options-explain typical.txt >out.txt 2>err.txt
check "complete file exit status" test $? -eq 0
check "complete file summary" grep -q "^complete: 28 lines" out.txt
# A name that begins with a dash follows "--", as the help says, in every mode.
cp typical.txt ./-typical.txt
trishear-options-explain --check -- -typical.txt >out.txt 2>err.txt
check "-- before a dash name: --check" grep -q "^complete: 28 lines" out.txt
trishear-options-explain -- -typical.txt >out.txt 2>err.txt
check "-- before a dash name: listing" grep -q "^complete: 28 lines" out.txt
trishear-options-explain --diff -- -typical.txt typical.txt >out.txt 2>err.txt
check "-- before a dash name: --diff finds them alike" test $? -eq 0
trishear-options-explain -typical.txt >out.txt 2>err.txt
check "a dash name without --: an option" grep -q "unknown option -typical.txt" err.txt
# A file that can be read by its owner only; root reads anything, so this
# runs as nobody.
as_other=()
if [ "$(id -u)" = 0 ]; then
  if command -v setpriv >/dev/null; then
    as_other=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  else
    echo "SKIPPED: unreadable file (root without setpriv)"
  fi
fi
if [ "$(id -u)" != 0 ] || [ ${#as_other[@]} -gt 0 ]; then
  cp typical.txt secret.txt
  chmod 600 secret.txt
  "${as_other[@]}" "$work/bin/trishear-options-explain" secret.txt >out.txt 2>err.txt
  check "unreadable file exit status" test $? -eq 2
  check "unreadable file message" grep -q "cannot open secret.txt: Permission denied" err.txt
fi

# -- the README's quick start, in a copy of examples/ ---------------------------------

# The example data hold every file the typical answers name, and each step
# of the quick start does what the README says of it.
cp -r "$(dirname "$(readlink -f "$0")")/../examples" quick
cd quick || exit 1
trishear-options <typical-answers.txt >/dev/null 2>../err.txt
check "quick start: the piped run is complete" test $? -eq 0
trishear-options-explain --check opts.txt >/dev/null 2>&1
check "quick start: --check finds it whole" test $? -eq 0
cp opts.txt whole.txt
head -n 23 typical-answers.txt | trishear-options >/dev/null 2>../err.txt
check "quick start: the cut run stops" test $? -eq 2
check "quick start: at the end of the input" grep -q 'End of file' ../err.txt
tail -n +24 typical-answers.txt | trishear-options --continue opts.txt >../out.txt 2>../err.txt
check "quick start: --continue completes it" test $? -eq 0
check "quick start: ... replaying 23 answers" grep -q '^ Continuing opts.txt: 23 answers replayed' ../out.txt
check "quick start: ... into the whole run's file" cmp -s opts.txt whole.txt
trishear-options --from opts.txt --set nmodels=500000 --set save_file=long.txt >/dev/null 2>&1
check "quick start: one answer changed" test $? -eq 0
for n in 1000 10000 100000; do
  trishear-options --from opts.txt --set nmodels=$n \
    --set save_file=run$n.txt --set errs_file_name=results$n.txt >/dev/null 2>&1
  check "quick start: sweep $n" test $? -eq 0
  trishear-options-explain run$n.txt >../out.txt 2>&1
  check "quick start: sweep $n: its models" grep -Eq "Enter number of models to run: $n " ../out.txt
  check "quick start: sweep $n: its results file" grep -q "results$n.txt" ../out.txt
done
trishear-options-explain --diff opts.txt long.txt >../out.txt 2>&1
check "quick start: --diff finds them different" test $? -eq 1
check "quick start: --diff names the answer" grep -q '^changed nmodels: ' ../out.txt
check "quick start: opts.txt as it was" cmp -s opts.txt whole.txt
cd .. || exit 1

# -- continuing a stopped run -----------------------------------------------------

# The typical run stopped right after the search method was chosen, then
# continued as the README says: the answers that rebuild the records, then
# the rest typed on (here: read from a file).
head -n 22 "$fixtures/full-typical/answers" >first.txt
tail -n +23 "$fixtures/full-typical/answers" >rest.txt
trishear-options <first.txt >/dev/null 2>&1
check "stopped run exit status" test $? -eq 2
trishear-options-explain --check options.txt >out.txt 2>err.txt
check "stopped file exit status" test $? -eq 1
check "stopped file names the next question" grep -q 'asks next, in section search method: "Enter number of models to run:"' out.txt
{ trishear-options-explain --answers options.txt; cat; } <rest.txt 2>note.txt | trishear-options >/dev/null 2>err.txt
check "continued run exit status" test $? -eq 0
check "continued run writes the whole file" cmp -s options.txt "$fixtures/full-typical/options"

# A name with a quote in it goes through the answers and the wizard whole.
printf "'it''s.txt'\n1\n2\ndip.txt\n" | trishear-options >/dev/null 2>&1
cp "it's.txt" stopped.txt
trishear-options-explain --answers "it's.txt" >answers.txt 2>err.txt
check "quoted name answers exit status" test $? -eq 1
check "quoted name answer" test "$(head -n 1 answers.txt)" = \
  "'it''s.txt' ! save_file: Enter name of a file to save the options to:"
trishear-options <answers.txt >/dev/null 2>&1
check "quoted name rebuilt" cmp -s "it's.txt" stopped.txt
# Answers of more than 1 MiB are held in a temporary file until the file is
# read: a run stopped after an initial model of 80000 values, continued.
mkdir big
cd big || exit 1
touch dip.txt params.txt
{
  printf 'big.txt\n1\n2\ndip.txt\n2\n0\n1\nparams.txt\n7\n100000\n0\n2\n80000\n'
  awk 'BEGIN { for (i = 1; i <= 80000; i++) printf "%s%.17g", (i > 1 ? " " : ""), (i - 40000.5) / 7000; print "" }'
} >first.txt
printf '2\n1\n0\n2\n0\n0\n2.5\n0\nresults.txt\n' >rest.txt
cat first.txt rest.txt | trishear-options >/dev/null 2>&1
check "long run exit status" test $? -eq 0
mv big.txt whole.txt
trishear-options <first.txt >/dev/null 2>&1
check "long run stopped after the list" test $? -eq 2
cp big.txt stopped.txt
mkdir tmp
TMPDIR=$PWD/tmp trishear-options-explain --answers big.txt >answers.txt 2>err.txt
check "long answers exit status" test $? -eq 1
check "long answers pass 1 MiB" test "$(wc -c <answers.txt)" -gt 1048576
check "temporary file left no name" test -z "$(ls -A tmp)"
{ TMPDIR=$PWD/tmp trishear-options-explain --answers big.txt; cat; } <rest.txt 2>/dev/null |
  trishear-options >/dev/null 2>&1
check "long run continued exit status" test $? -eq 0
check "long run continued writes the whole file" cmp -s big.txt whole.txt

# No temporary file can be made: said, exit 2, nothing written. Below
# 1 MiB none is needed.
cp stopped.txt big.txt
for mode in --answers --json; do
  TMPDIR=$PWD/missing trishear-options-explain $mode big.txt >out.txt 2>err.txt
  check "no temporary folder $mode exit status" test $? -eq 2
  check "no temporary folder $mode message" grep -qx \
    "trishear-options-explain: cannot make a temporary file in $PWD/missing: No such file or directory" err.txt
  check "no temporary folder $mode output" test ! -s out.txt
done
# --diff leaves a long list in its record: it needs no temporary file for
# it, and still finds the list that differs.
TMPDIR=$PWD/missing trishear-options-explain --diff whole.txt big.txt >out.txt 2>err.txt
check "no temporary folder --diff exit status" test $? -eq 1
check "no temporary folder --diff: nothing on standard error" test ! -s err.txt
check "no temporary folder --diff output" grep -q "^only in whole.txt " out.txt
# A long list left in its record (a file) and one held as text (a pipe) are
# compared as the same answers; a list changed in one value is shown alike
# either way.
trishear-options-explain --diff whole.txt <(cat whole.txt) >out.txt 2>err.txt
check "long list, file and pipe: same" test $? -eq 0
check "long list, file and pipe: nothing said" test ! -s out.txt
trishear-options-explain --diff <(cat whole.txt) whole.txt >/dev/null 2>&1
check "long list, pipe and file: same" test $? -eq 0
{
  printf 'other.txt\n1\n2\ndip.txt\n2\n0\n1\nparams.txt\n7\n100000\n0\n2\n80000\n'
  awk 'BEGIN { for (i = 1; i <= 80000; i++) printf "%s%.17g", (i > 1 ? " " : ""), (i == 70000 ? 5 : (i - 40000.5) / 7000); print "" }'
  cat rest.txt
} | trishear-options >/dev/null 2>&1
trishear-options-explain --diff whole.txt other.txt >files.txt 2>&1
check "long list changed: exit status" test $? -eq 1
check "long list changed: shown" grep -q '^changed init_model: ' files.txt
check "long list changed: its beginning and count" grep -qE '^  other.txt:[0-9]+: -5\.71[0-9]* .* \.\.\. \(80000 values in all\)$' files.txt
trishear-options-explain --diff whole.txt <(cat other.txt) >piped.txt 2>&1
check "long list changed through a pipe: shown alike" cmp -s <(sed 's|^  /dev/fd/[0-9]*|  other.txt|' piped.txt | grep -v '^/dev/fd\|^other.txt: ') <(grep -v '^other.txt: ' files.txt)
# --diff holds each file's long answers there: the same long list is the
# same, and the file stopped before its last answers is told apart.
TMPDIR=$PWD/tmp trishear-options-explain --diff whole.txt whole.txt >out.txt 2>err.txt
check "long --diff of a file with itself" test $? -eq 0 -a ! -s out.txt -a ! -s err.txt
TMPDIR=$PWD/tmp trishear-options-explain --diff whole.txt big.txt >out.txt 2>err.txt
check "long --diff exit status" test $? -eq 1
check "long --diff holds the list alike" test "$(grep -c init_model out.txt)" -eq 0
check "long --diff tells the end" grep -q '^big.txt: ends early' out.txt
check "long --diff left no temporary name" test -z "$(ls -A tmp)"
TMPDIR=$PWD/whole.txt trishear-options-explain --answers big.txt >out.txt 2>err.txt
check "temporary folder a file exit status" test $? -eq 2
check "temporary folder a file message" grep -q "in $PWD/whole.txt: Not a directory" err.txt
TMPDIR=$PWD/missing trishear-options-explain --answers ../typical.txt >out.txt 2>err.txt
check "small answers need no temporary file" test $? -eq 0
if [ "$(id -u)" != 0 ] || [ ${#as_other[@]} -gt 0 ]; then
  mkdir locked
  chmod 555 locked
  TMPDIR=$PWD/locked "${as_other[@]}" "$work/bin/trishear-options-explain" --answers big.txt \
    >out.txt 2>err.txt
  check "unwritable temporary folder exit status" test $? -eq 2
  check "unwritable temporary folder message" grep -q "in $PWD/locked: Permission denied" err.txt
  check "unwritable temporary folder output" test ! -s out.txt
fi
cd "$work" || exit 1
rm -rf big

# -- revised answers and differences ------------------------------------------

# The answers of a revision, piped into the wizard, write what the wizard's
# own revision writes.
cp typical.txt revised.txt
trishear-options-explain --answers --set nmodels=500 --set method=4 revised.txt >answers.txt 2>err.txt
check "--set exit status" test $? -eq 0
check "--set answer labelled" grep -qx "500 ! nmodels: Enter number of models to run:" answers.txt
trishear-options <answers.txt >/dev/null 2>&1
cp revised.txt piped.txt
cp typical.txt revised.txt
trishear-options --from revised.txt --set nmodels=500 --set method=4 >/dev/null 2>err.txt
check "--set writes what --from --set writes" cmp -s revised.txt piped.txt
trishear-options-explain --answers --set method=3 typical.txt >out.txt 2>err.txt
check "--set without an answer exit status" test $? -eq 1
check "--set without an answer message" grep -q "set proposal_file=VALUE answers it" err.txt
check "--set without an answer prints no answers" test ! -s out.txt
trishear-options-explain --set nmodels=5 typical.txt >out.txt 2>err.txt
check "--set without --answers exit status" test $? -eq 2
# The wizard's --set parser, and its words: a value of more than one line
# and a key given twice are the command line's fault.
trishear-options-explain --answers --set $'nmodels=5\n7' typical.txt >out.txt 2>err.txt
check "--set of two lines exit status" test $? -eq 2
check "--set of two lines named" grep -qxF \
  'trishear-options-explain: --set nmodels=5\x0a7: a value is one answer line, without a line break or other control character' err.txt
check "--set of two lines prints no answers" test ! -s out.txt
trishear-options-explain --answers --set nmodels=10 --set nmodels=20 typical.txt >out.txt 2>err.txt
check "--set twice exit status" test $? -eq 2
check "--set twice names both" grep -qx \
  'trishear-options-explain: --set nmodels=10 and --set nmodels=20 both answer nmodels; give one' err.txt
# A branch change names every answer it lacks, as the wizard's revision does.
trishear-options-explain --answers --set method=7 typical.txt >out.txt 2>err.txt
check "--set of another branch exit status" test $? -eq 1
check "--set of another branch names each answer" test "$(grep -c '=VALUE answers it$' err.txt)" -eq 3
check "--set of another branch prints no answers" test ! -s out.txt

trishear-options-explain --diff typical.txt typical.txt >out.txt 2>err.txt
check "--diff of the same answers exit status" test $? -eq 0
check "--diff of the same answers says nothing" test ! -s out.txt
trishear-options-explain --diff typical.txt revised.txt >out.txt 2>err.txt
check "--diff of other answers exit status" test $? -eq 1
check "--diff names a changed answer" grep -qx "changed nmodels: Enter number of models to run:" out.txt
check "--diff gives both values with their lines" \
  bash -c 'grep -qx "  typical.txt:17: 100000" out.txt && grep -qx "  revised.txt:17: 500" out.txt'
trishear-options-explain --diff typical.txt missing.txt >out.txt 2>err.txt
check "--diff of a missing file exit status" test $? -eq 2

long=$(printf 'x%.0s' $(seq 1 60))
cp typical.txt "$long"
trishear-options-explain --answers "$long" >out.txt 2>err.txt
check "long name refused for answers" test $? -eq 2
check "long name message" grep -q "run --answers from the file's folder" err.txt

# -- the diagnostic on a terminal ---------------------------------------------------

# Piped, the diagnostic is as it always was.
printf 'opts.txt\n2\nabc\n' | trishear-options >/dev/null 2>err.txt
check "piped stop has no resume line" bash -c '! grep -q "To continue" err.txt'
if command -v script >/dev/null; then
  # script gives the run a terminal; its standard input stays the file.
  printf 'opts.txt\n2\nabc\n' >stop-plain.txt
  printf "'it''s.txt'\n2\nabc\n" >stop-quote.txt
  printf "'nodir/x.txt'\n" >stop-nofile.txt
  script -qec "trishear-options <stop-plain.txt >/dev/null" /dev/null >tty.txt 2>&1
  check "terminal stop names the command that continues it" \
    grep -Fq "To continue: trishear-options --continue 'opts.txt'" tty.txt
  script -qec "trishear-options <stop-quote.txt >/dev/null" /dev/null >tty.txt 2>&1
  check "terminal stop quotes the name for the shell" \
    grep -Fq "To continue: trishear-options --continue 'it'\''s.txt'" tty.txt
  # Started by a path that PATH does not lead to: the line gives that path.
  mkdir -p elsewhere
  cp bin/trishear-options elsewhere/wizard
  script -qec "elsewhere/wizard <stop-plain.txt >/dev/null" /dev/null >tty.txt 2>&1
  check "terminal stop started by a path" grep -Fq "To continue: elsewhere/wizard --continue 'opts.txt'" tty.txt
  script -qec "$work/bin/trishear-options <stop-plain.txt >/dev/null" /dev/null >tty.txt 2>&1
  check "terminal stop started by the path PATH finds" \
    grep -Fq "To continue: trishear-options --continue 'opts.txt'" tty.txt
  # Control bytes in the name reach the terminal escaped.
  printf "'a\033b.txt'\n2\nabc\n" >stop-control.txt
  script -qec "trishear-options <stop-control.txt >/dev/null" /dev/null >tty.txt 2>&1
  check "terminal stop escapes control bytes" grep -Fq "To continue: trishear-options --continue \$'a\\x1bb.txt'" tty.txt
  # A run that wrote nothing (it stopped at the first question after the
  # name) gives no line: the old file would be replayed.
  cp "$fixtures/full-typical/options" old.txt
  printf 'old.txt\n' >stop-nothing.txt
  script -qec "trishear-options <stop-nothing.txt >/dev/null" /dev/null >tty.txt 2>&1
  check "no resume line when nothing was written" bash -c '! grep -q "To continue" tty.txt'
  check "the old file stays" cmp -s old.txt "$fixtures/full-typical/options"
  script -qec "trishear-options <stop-nofile.txt >/dev/null" /dev/null >tty.txt 2>&1
  check "terminal stop without an options file" grep -q "No such file or directory" tty.txt
  check "no resume line without an options file" bash -c '! grep -q "To continue" tty.txt'
else
  echo "SKIPPED: terminal diagnostic (no script command)"
fi

summary
