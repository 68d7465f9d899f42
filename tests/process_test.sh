#!/usr/bin/env bash
# Whole-process checks that an in-process run cannot make: real standard
# input and output, file modes, files that cannot be written, other users.
# Usage: process_test.sh path/to/trishear-options
set -u
. "$(dirname "$(readlink -f "$0")")/check.sh"
bin=$(readlink -f "$1")
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$bin" ./wizard
chmod 755 ./wizard

# The command line: anything but --help or --version is refused before a
# question is asked or a file is made, so answers piped in are not taken.
printf 'cl.txt\n' | ./wizard --bogus >out.txt 2>err.txt
check "unknown option exit status" test $? -eq 2
check "unknown option asks nothing" test ! -s out.txt
check "unknown option makes no file" test ! -e cl.txt
check "unknown option names it" grep -q '^trishear-options: unknown option --bogus$' err.txt
check "unknown option shows the usage" grep -q '^usage: trishear-options$' err.txt
printf 'cl.txt\n' | ./wizard cl.txt >out.txt 2>err.txt
check "argument refused" test $? -eq 2
check "argument makes no file" test ! -e cl.txt
./wizard --help </dev/null >out.txt 2>err.txt
check "help exit status" test $? -eq 0
check "help on standard output" grep -q '^usage: trishear-options$' out.txt
./wizard --version </dev/null >out.txt 2>err.txt
check "version" grep -qE '^trishear-options [0-9]+\.[0-9]+\.[0-9]+$' out.txt

# A new file gets mode 0666 less the umask.
printf 'new.txt\n0\n' | (umask 027 && ./wizard >/dev/null 2>&1)
check "new file exit status" test $? -eq 2
check "new file mode" test "$(stat -c %a new.txt)" = 640

# A disk that is full: the first record fails, exit 2, never 0.
printf "'/dev/full'\n0\n\n" | ./wizard >out.txt 2>err.txt
status=$?
check "full disk exit status" test $status -eq 2
check "full disk message" grep -q "Cannot write to file '/dev/full': No space left on device" err.txt

# A file that can only be opened for reading stops at the first record and
# keeps its contents. Root may write anything, so this runs as nobody.
printf 'old contents\r\n' >ro.txt
chmod 444 ro.txt
as_other=()
if [ "$(id -u)" = 0 ]; then
  if command -v setpriv >/dev/null; then
    as_other=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  else
    echo "SKIPPED: read-only file (root without setpriv)"
  fi
fi
if [ "$(id -u)" != 0 ] || [ ${#as_other[@]} -gt 0 ]; then
  printf 'ro.txt\n2\n1 2\n' | "${as_other[@]}" ./wizard >out.txt 2>err.txt
  status=$?
  check "read-only exit status" test $status -eq 2
  check "read-only message" grep -q "Cannot write to file opened for READ" err.txt
  check "read-only contents kept" test "$(cat ro.txt)" = "$(printf 'old contents\r')"
  check "read-only asked the count first" grep -q "Enter number of different data types" out.txt
fi

# Standard output reaches the pipe before the program waits for an answer:
# a reader of the prompt sees it while the answer is still being held back.
rm -f fifo.txt
mkfifo answers.fifo
./wizard <answers.fifo >prompt.txt 2>/dev/null &
pid=$!
exec 3>answers.fifo
printf 'fifo.txt\n' >&3
seen=no
for _ in $(seq 1 50); do
  if grep -q "Enter number of different data types" prompt.txt 2>/dev/null; then
    seen=yes
    break
  fi
  sleep 0.1
done
check "prompt shown before the answer is typed" test $seen = yes
check "options file created before the first record" test -f fifo.txt
exec 3>&-
wait $pid
check "end of input exit status" test $? -eq 2

# A reader of standard output that goes away costs only prompts: the run
# goes on and writes every record. The answers after the first are sent only
# once the reader is gone, so the prompts for them meet a closed pipe.
typical=$(dirname "$(readlink -f "$0")")/dialogues/full-typical
touch bed.txt dip.txt params.txt
rm -f answers.fifo out.fifo options.txt
mkfifo answers.fifo out.fifo
./wizard <answers.fifo >out.fifo 2>gone.err &
pid=$!
head -c 1 <out.fifo >/dev/null &
reader=$!
exec 3>answers.fifo
head -n 1 "$typical/answers" >&3
wait $reader
# The second answer alone, so that the prompts after it go out before the
# rest arrives (the wait only makes the old fault show; the check holds
# without it).
sed -n 2p "$typical/answers" >&3
sleep 0.3
tail -n +3 "$typical/answers" >&3
exec 3>&-
wait $pid
check "reader gone: exit status 0" test $? -eq 0
check "reader gone: every record written" cmp -s options.txt "$typical/options"
check "reader gone: nothing on standard error" test ! -s gone.err


# -- continuing a stopped file ------------------------------------------------------

# The typical run stopped after 25 answers, then continued with the rest.
head -n 25 "$typical/answers" >first.txt
tail -n +26 "$typical/answers" >rest.txt
rm -f options.txt
./wizard <first.txt >/dev/null 2>&1
cp options.txt stopped.txt
./wizard --continue options.txt <rest.txt >cont.out 2>cont.err
check "continue: exit status 0" test $? -eq 0
check "continue: the whole file" cmp -s options.txt "$typical/options"
check "continue: says what it replayed" grep -q '^ Continuing options.txt: 25 answers replayed; next, in section search method:' cont.out
check "continue: the replayed questions are not shown" bash -c '! grep -q "Enter number of different data types" cont.out'
check "continue: no file left beside" bash -c '[ -z "$(ls -A | grep "^\.options")" ]'

# Stopped after the growth-strata question, whose no writes no record: the
# line says that an answer there is asked again, and it is.
head -n 5 "$typical/answers" | ./wizard >/dev/null 2>&1
tail -n +5 "$typical/answers" | ./wizard --continue options.txt >cont.out 2>cont.err
check "continue after a no that wrote nothing: the whole file" cmp -s options.txt "$typical/options"
check "continue after a no that wrote nothing: says it is asked again" grep -q '^ Continuing options.txt: 4 answers replayed; next, in section data types and data files (its answer writes no record: one given before the stop is asked again):' cont.out

# A continuation that stops again keeps every record, old and new.
cp stopped.txt options.txt
head -n 3 rest.txt | ./wizard --continue options.txt >/dev/null 2>&1
check "continue stopped again: exit status 2" test $? -eq 2
check "continue stopped again: starts with the old records" \
  cmp -s stopped.txt <(head -c "$(stat -c %s stopped.txt)" options.txt)
check "continue stopped again: more records" test "$(stat -c %s options.txt)" -gt "$(stat -c %s stopped.txt)"

# Files that are not continued are left as they were: one that names a data
# file this folder lacks, a faulty one, a complete one.
mkdir -p elsewhere
cp stopped.txt elsewhere/options.txt
(cd elsewhere && ../wizard --continue options.txt </dev/null >../cont.out 2>../cont.err)
check "continue elsewhere: exit status 2" test $? -eq 2
check "continue elsewhere: the file stays" cmp -s stopped.txt elsewhere/options.txt
check "continue elsewhere: names the line, the file and the folder" \
  grep -q '^options.txt:3: "Input bedding file name (with extension)" names bed.txt, which is not in this folder (.*/elsewhere); continue the run in the folder that holds its data files; nothing was written$' cont.err
check "continue elsewhere: asks nothing" test ! -s cont.out
printf ' junk\r\n' >faulty.txt
cp faulty.txt faulty.before
./wizard --continue faulty.txt </dev/null >cont.out 2>cont.err
check "continue faulty: exit status 2" test $? -eq 2
check "continue faulty: FILE:LINE: message" grep -q '^faulty.txt:1: ' cont.err
check "continue faulty: the file stays" cmp -s faulty.txt faulty.before
# A list value in no number's form, inside a list replayed from its record:
# the line's fault, not a stop of the run that reads it.
head -n 15 "$(dirname "$typical")/method-7-save-total-ten/options" |
  sed 's/3\.0000000000000000/3.00000000000000x0/' >badlist.txt
cp badlist.txt badlist.before
./wizard --continue badlist.txt </dev/null >cont.out 2>cont.err
check "continue bad list value: exit status 2" test $? -eq 2
check "continue bad list value: FILE:LINE: message" \
  grep -q '^badlist.txt:14: the wizard writes here the real list record init_model .*, which is no number as the wizard writes one as value 3$' cont.err
check "continue bad list value: the file stays" cmp -s badlist.txt badlist.before
cp "$typical/options" complete.txt
./wizard --continue complete.txt </dev/null >cont.out 2>cont.err
check "continue complete: exit status 0" test $? -eq 0
check "continue complete: says so" grep -q 'complete options file: nothing to continue' cont.out
check "continue complete: the file stays" cmp -s complete.txt "$typical/options"
./wizard --continue missing.txt </dev/null >cont.out 2>cont.err
check "continue missing: exit status 2" test $? -eq 2
check "continue missing: says why" grep -q '^trishear-options: cannot read missing.txt: No such file or directory$' cont.err
# A file the user may not write is refused before anything is asked, as a
# plain run refuses it at its first record, and stays as it was.
if [ "$(id -u)" != 0 ] || [ ${#as_other[@]} -gt 0 ]; then
  cp stopped.txt ro-cont.txt
  chmod 444 ro-cont.txt
  "${as_other[@]}" ./wizard --continue ro-cont.txt <rest.txt >cont.out 2>cont.err
  check "continue read-only: exit status 2" test $? -eq 2
  check "continue read-only: the plain run's words" \
    grep -q '^trishear-options: cannot continue ro-cont.txt: Cannot write to file opened for READ; nothing was written$' cont.err
  check "continue read-only: asks nothing" test ! -s cont.out
  check "continue read-only: the file stays" cmp -s stopped.txt ro-cont.txt
fi

# The file is written in place: each record is in it as soon as it is
# written, and its inode stays; one changed by another program meanwhile is
# not written over.
cp stopped.txt inplace.txt
inode=$(stat -c %i inplace.txt)
mkfifo answers.fifo
./wizard --continue inplace.txt <answers.fifo >cont.out 2>cont.err &
exec 7>answers.fifo
head -n 3 rest.txt >&7
for _ in $(seq 100); do
  [ "$(stat -c %s inplace.txt)" -gt "$(stat -c %s stopped.txt)" ] && break
  sleep 0.05
done
check "continue in place: new records while the run goes on" \
  test "$(stat -c %s inplace.txt)" -gt "$(stat -c %s stopped.txt)"
tail -n +4 rest.txt >&7
exec 7>&-
wait $!
check "continue in place: exit status 0" test $? -eq 0
check "continue in place: the whole file" cmp -s inplace.txt "$typical/options"
check "continue in place: the same file" test "$(stat -c %i inplace.txt)" = "$inode"
cp stopped.txt changed.txt
./wizard --continue changed.txt <answers.fifo >cont.out 2>cont.err &
exec 7>answers.fifo
for _ in $(seq 100); do grep -q Continuing cont.out && break; sleep 0.05; done
printf 'more\r\n' >>changed.txt
cat rest.txt >&7
exec 7>&-
wait $!
check "continue changed meanwhile: exit status 2" test $? -eq 2
check "continue changed meanwhile: says why" grep -q "Cannot write to file 'changed.txt': it changed since it was read" cont.err
check "continue changed meanwhile: the other program's bytes stay" \
  cmp -s changed.txt <(cat stopped.txt; printf 'more\r\n')
rm -f answers.fifo

# A name that begins with a dash is a file, not an option.
cp stopped.txt ./-dash.txt
./wizard --continue -dash.txt <rest.txt >/dev/null 2>&1
check "continue a name with a dash" cmp -s ./-dash.txt "$typical/options"
# ... and so is one after "--".
cp stopped.txt ./-dash.txt
./wizard --continue -- -dash.txt <rest.txt >/dev/null 2>&1
check "continue -- a name with a dash" cmp -s ./-dash.txt "$typical/options"

# -- an options file named without an option ----------------------------------------

# Nothing is asked or written and the exit status stays 2; an options file is
# read only to name the command that goes on with it. Answers piped in are
# not taken.
cp stopped.txt alone-stopped.txt
cp "$typical/options" alone-complete.txt
cp stopped.txt ./-alone.txt
: >alone-empty.txt
printf 'x y bed\n' >alone-data.txt
mkdir -p alone-folder
rm -f alone.fifo
mkfifo alone.fifo
named_alone() {  # name, expected standard error (a pattern), arguments...
  local name=$1 want=$2
  shift 2
  local before
  before=$(ls -l --time-style=+%s.%N -I alone.out -I alone.err)
  timeout 10 ./wizard "$@" <"$typical/answers" >alone.out 2>alone.err
  check "$name: exit status 2" test $? -eq 2
  check "$name: asks nothing" test ! -s alone.out
  check "$name: writes nothing" test "$before" = "$(ls -l --time-style=+%s.%N -I alone.out -I alone.err)"
  check "$name: says so" grep -qE "$want" alone.err
}
named_alone "stopped file named" \
  "^trishear-options: no argument is taken; 'alone-stopped.txt' is the options file of a run that stopped after line 19, in section search method\. To continue it:$" \
  alone-stopped.txt
check "stopped file named: the command" grep -qx "  ./wizard --continue 'alone-stopped.txt'" alone.err
check "stopped file named: no usage" bash -c '! grep -q "^usage:" alone.err'
named_alone "complete file named" \
  "^trishear-options: no argument is taken; 'alone-complete.txt' is a complete options file \(28 lines\)\. To run it again with answers changed:$" \
  alone-complete.txt
check "complete file named: the command" \
  grep -qxF "  ./wizard --from 'alone-complete.txt' [--set KEY=VALUE]..." alone.err
named_alone "dash file after --" "^  \./wizard --continue '-alone\.txt'$" -- -alone.txt
for refused in alone-missing.txt alone-empty.txt alone-data.txt faulty.txt alone-folder alone.fifo; do
  named_alone "$refused named" "^trishear-options: no argument is taken: $refused$" "$refused"
  check "$refused named: the usage" grep -q '^usage: trishear-options$' alone.err
done


# -- revising in a batch -------------------------------------------------------------

# A value that is not one answer line, or a key given twice, is the command
# line's fault: named as given, exit 2, the file not read or written.
cp "$typical/options" base.txt
refused=(
  $'nmodels=5\n7|--set nmodels=5\\x0a7: a value is one answer line, without a line break or other control character'
  $'errs_file_name=\'a\tb.txt\'|--set errs_file_name=\'a\\x09b.txt\': a value is one answer line'
  $'nmo\x01dels=5|--set nmo\\x01dels=5: a key holds no control character'
)
for c in "${refused[@]}"; do
  ./wizard --from base.txt --set "${c%%|*}" </dev/null >out.txt 2>err.txt
  status=$?
  check "refused ${c#*|}: exit status 2" test $status -eq 2
  check "refused ${c#*|}: names it" grep -qF "trishear-options: ${c#*|}" err.txt
  check "refused ${c#*|}: the file stays" cmp -s base.txt "$typical/options"
done
./wizard --from base.txt --set nmodels=10 --set nmodels=20 </dev/null >out.txt 2>err.txt
check "a key set twice: exit status 2" test $? -eq 2
check "a key set twice: both values named" \
  grep -qx 'trishear-options: --set nmodels=10 and --set nmodels=20 both answer nmodels; give one' err.txt
check "a key set twice: the file stays" cmp -s base.txt "$typical/options"
./wizard --from base.txt --set 17=10 --set nmodels=20 </dev/null >out.txt 2>err.txt
check "a key set by its line and by name: exit status 2" test $? -eq 2
check "a key set by its line and by name: both named" \
  grep -qx 'trishear-options: --set 17=10 and --set nmodels=20 both answer nmodels; give one; nothing was written' err.txt

# What a revision says on standard error, each a whole line: the closest
# keys to a mistyped one, the warnings of the file written as the
# explainer's --check words them (the exit status as it is), a results file
# shared with the file it was made from.
while IFS='|' read -r name sets status said; do
  cp "$typical/options" base.txt
  rm -f new.txt
  # shellcheck disable=SC2086  # the settings are words without blanks
  ./wizard --from base.txt $sets </dev/null >out.txt 2>err.txt
  check "$name: exit status" test $? -eq "$status"
  check "$name: says so" grep -qxF "$said" err.txt
done <<'CASES'
a mistyped key|--set nmodel=5|2|trishear-options: --set nmodel: the run asks no question of that key; the closest it asks: nmodels; nothing was written
a warning of the file written|--set nmodels=5|0|base.txt:20: warning: adaptation begins after model 1000, but the run has only 5 models: the adapted covariance matrix is never used
a new name that keeps the results file|--set save_file=new.txt|0|trishear-options: new.txt keeps the results file 'results.txt' of base.txt, so inversion runs of both write it; --set errs_file_name=NAME gives new.txt its own
CASES
# A sweep as the README gives it: each file its own results, and not a word.
cp "$typical/options" base.txt
for n in 5000 20000; do
  ./wizard --from base.txt --set nmodels=$n --set save_file=sweep-$n.txt \
    --set errs_file_name=results-$n.txt </dev/null >out.txt 2>err.txt
  check "sweep $n: exit status 0" test $? -eq 0
  check "sweep $n: nothing on standard error" test ! -s err.txt
done

# A branch change names every answer the new branch lacks, each with its
# --set, and writes nothing; given them, the revision goes through.
./wizard --from base.txt --set method=7 </dev/null >out.txt 2>err.txt
check "branch change: exit status 2" test $? -eq 2
check "branch change: three answers named" test "$(grep -c '=VALUE answers it$' err.txt)" -eq 3
for key in save_at_interval nparams_total nlevels; do
  check "branch change: names --set $key" \
    grep -q "(key $key, section search method); --set $key=VALUE answers it$" err.txt
done
check "branch change: says later ones may change" \
  grep -q 'the answers given may change which are asked; nothing was written$' err.txt
check "branch change: the file stays" cmp -s base.txt "$typical/options"
./wizard --from base.txt --set method=7 --set save_at_interval=0 --set nparams_total=7 \
  --set nlevels=3 </dev/null >out.txt 2>err.txt
check "branch change answered: exit status 0" test $? -eq 0

# Another file of the new name: an options file is replaced, and said to be;
# a file that is no options file (a data file named by a slip) is not.
cp "$typical/options" base.txt
cp stopped.txt small.txt
./wizard --from base.txt --set save_file=small.txt </dev/null >out.txt 2>err.txt
check "replaced: exit status 0" test $? -eq 0
check "replaced: says what it was" grep -qx \
  "trishear-options: small.txt replaced the file of that name: an options file of $(wc -l <stopped.txt) lines that ends early" err.txt
check "replaced: the revision in its place" cmp -s small.txt "$typical/options"
printf 'x y z\n1 2 3\n' >data.txt
cp data.txt data.before
./wizard --from base.txt --set save_file=data.txt </dev/null >out.txt 2>err.txt
check "a data file as the new name: exit status 2" test $? -eq 2
check "a data file as the new name: untouched" cmp -s data.txt data.before
check "a data file as the new name: says why" grep -qx \
  'trishear-options: data.txt is 12 bytes, not an options file; --set save_file=NAME names another file to write; nothing was written' err.txt
check "a data file as the new name: nothing left beside" bash -c '[ -z "$(ls -A | grep "^\.data")" ]'

summary
