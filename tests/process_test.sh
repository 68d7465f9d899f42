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
check "continue elsewhere: names the line and the question" \
  grep -q '^options.txt:3: here the wizard refuses the answer to "Input bedding file name (with extension)": Invalid File Name; nothing was written$' cont.err
check "continue elsewhere: asks nothing" test ! -s cont.out
printf ' junk\r\n' >faulty.txt
cp faulty.txt faulty.before
./wizard --continue faulty.txt </dev/null >cont.out 2>cont.err
check "continue faulty: exit status 2" test $? -eq 2
check "continue faulty: FILE:LINE: message" grep -q '^faulty.txt:1: ' cont.err
check "continue faulty: the file stays" cmp -s faulty.txt faulty.before
cp "$typical/options" complete.txt
./wizard --continue complete.txt </dev/null >cont.out 2>cont.err
check "continue complete: exit status 0" test $? -eq 0
check "continue complete: says so" grep -q 'complete options file: nothing to continue' cont.out
check "continue complete: the file stays" cmp -s complete.txt "$typical/options"
./wizard --continue missing.txt </dev/null >cont.out 2>cont.err
check "continue missing: exit status 2" test $? -eq 2
check "continue missing: says why" grep -q '^trishear-options: cannot read missing.txt: No such file or directory$' cont.err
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

summary
