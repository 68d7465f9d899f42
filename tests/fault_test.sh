#!/usr/bin/env bash
# Faults and hostile answers for the real process: a file size limit that
# fails a record in the middle of a run, a directory or a missing folder as
# the options file, signals in the middle of a dialogue, an address-space
# limit, consoles that cannot be written or read, and answers far larger
# than any person types. Big inputs are made here, on the fly.
# Every run has a generous time limit; nothing here measures speed.
# Usage: fault_test.sh path/to/trishear-options
set -u
. "$(dirname "$(readlink -f "$0")")/check.sh"
bin=$(readlink -f "$1")
fixtures=$(cd "$(dirname "$0")/dialogues" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$bin" ./wizard
limit=600  # seconds a single run may take before it counts as hung

# A sanitized build reserves terabytes of address space and its memory use
# says nothing about the program's: the limits and huge counts are skipped.
sanitized=no
grep -qa __asan_init wizard && sanitized=yes
have_time=no
[ -x /usr/bin/time ] && have_time=yes

# Runs the wizard in a fresh folder c/ holding the usual data files, on the
# answers in file $1; sets $status, leaves c/out.txt, c/err.txt.
fresh() {
  rm -rf c && mkdir c && touch c/bed.txt c/dip.txt c/terr.txt c/fault.txt c/params.txt
}
run() {  # answers-file [prefix command...]
  local answers
  answers=$(readlink -f "$1")
  shift
  fresh
  (cd c && timeout $limit "$@" ../wizard <"$answers" >out.txt 2>err.txt)
  status=$?
}
# The options file that the same answers leave when cut after their first
# n lines: the records accepted before that point.
records_after_lines() {  # answers-file n
  head -n "$2" "$1" >cut.in
  run cut.in
  cat c/options.txt 2>/dev/null
}
starts_with() { [ "${1:0:${#2}}" = "$2" ]; }

typical=$fixtures/full-typical/answers
typical_lines=$(wc -l <"$typical")
# A short complete run: dips only, final tip, straight ramp, grid Monte Carlo.
short='options.txt\n1\n2\ndip.txt\n2\n0\n1\nparams.txt\n2\n500\n1\n0\n1\n'
beds='options.txt\n1\n1\nbed.txt\n0\n2\n0\n1\nparams.txt\n'

# -- a disk that fills in the middle of a run --------------------------------
# A file size limit of 1 KiB (the limit's signal ignored, so the write fails
# with an error) stops the run at the long initial-model record.
printf "${beds}7\n1000\n0\n2\n100\n100*1.5\n1\n" >fsize.in
before=$(records_after_lines fsize.in 14)
run fsize.in bash -c 'ulimit -f 1; trap "" XFSZ; exec "$0"'
check "file size limit: exit status 2" test $status -eq 2
check "file size limit: message" grep -q "Cannot write to file 'options.txt': File too large" c/err.txt
check "file size limit: earlier records kept" starts_with "$(cat c/options.txt)" "$before"

# -- a directory, a missing folder ---------------------------------------------
fresh
mkdir c/somedir
printf 'somedir\n1\n' >dir.in
(cd c && timeout $limit ../wizard <../dir.in >out.txt 2>err.txt)
status=$?
check "directory as options file: exit status 2" test $status -eq 2
check "directory as options file: message" grep -q "Cannot open file 'somedir': Is a directory" c/err.txt
check "directory as options file: left empty" test -z "$(ls -A c/somedir)"
printf "'nodir/x.txt'\\n1\\n" >nodir.in
run nodir.in
check "missing folder: exit status 2" test $status -eq 2
check "missing folder: message" grep -q "Cannot open file 'nodir/x.txt': No such file or directory" c/err.txt
check "missing folder: nothing made" test ! -e c/nodir

# -- signals in the middle of a dialogue -----------------------------------------
# The answers go through a fifo line by line; once the prompt of the next
# question is on the console, the signal comes. Every record accepted by then
# must be in the file.
for signal in TERM KILL; do
  for lines in 4 17 $((typical_lines - 1)); do
    name="SIG$signal after $lines lines"
    expected=$(records_after_lines "$typical" "$lines")
    expected_console=$(cat c/out.txt)
    fresh
    mkfifo c/in.fifo
    (cd c && exec ../wizard <in.fifo >out.txt 2>err.txt) &
    pid=$!
    exec 3>c/in.fifo
    head -n "$lines" "$typical" >&3
    for _ in $(seq 1 200); do
      [ "$(cat c/out.txt)" = "$expected_console" ] && break
      sleep 0.05
    done
    check "$name: waiting at the next question" test "$(cat c/out.txt)" = "$expected_console"
    kill -s "$signal" $pid
    { wait $pid; } 2>/dev/null  # without the shell's note of the killed job
    status=$?
    exec 3>&-
    check "$name: ended by the signal" test $status -eq $((128 + $(kill -l "$signal")))
    check "$name: every accepted record kept" test "$(cat c/options.txt)" = "$expected"
  done
done

# -- consoles that cannot be written or read --------------------------------------
run "$typical"
complete=$(cat c/options.txt)
fresh
(cd c && timeout $limit ../wizard <"$typical" >/dev/full 2>err.txt)
check "console on a full disk: exit status 0" test $? -eq 0
check "console on a full disk: options complete" test "$(cat c/options.txt)" = "$complete"
# A closed console must not lend its number to the options file: answers
# arrive one line at a time, so prompts are written between records.
fresh
mkfifo c/in.fifo
(cd c && exec ../wizard <in.fifo >&- 2>err.txt) &
pid=$!
exec 3>c/in.fifo
while IFS= read -r line; do
  printf '%s\n' "$line" >&3
  for _ in $(seq 1 100); do  # until the wizard waits for the next line
    [[ "$(cat /proc/$pid/syscall 2>/dev/null)" == "0 0x0 "* ]] && break
    [ "$(cat /proc/$pid/wchan 2>/dev/null)" = pipe_read ] && break
    sleep 0.01
  done
done <"$typical"
exec 3>&-
wait $pid
check "closed console: exit status 0" test $? -eq 0
check "closed console: options complete" test "$(cat c/options.txt)" = "$complete"
# ... nor a closed diagnostic stream, when a stop writes to it.
printf 'options.txt\n1\n2\n' >stop.in
stopped=$(records_after_lines stop.in 3)
fresh
(cd c && timeout $limit ../wizard <../stop.in >out.txt 2>&-)
check "closed diagnostic stream: exit status 2" test $? -eq 2
check "closed diagnostic stream: options unchanged" test "$(cat c/options.txt)" = "$stopped"
fresh
(cd c && timeout $limit ../wizard <. >out.txt 2>err.txt)
check "unreadable answers: exit status 2" test $? -eq 2
check "unreadable answers: end of file" grep -q "End of file" c/err.txt
check "unreadable answers: no options file" test ! -e c/options.txt

# -- huge lines -----------------------------------------------------------------
big=100000000
# The results file named by a 100 MB word, unquoted and quoted: its first 50
# characters, and memory for those 50, not for the word.
for quote in "" "'"; do
  name="100 MB name${quote:+, quoted}"
  { printf "$short$quote"; head -c $big /dev/zero | tr '\0' r; echo "$quote"; } >long-name.in
  if [ $have_time = yes ]; then
    run long-name.in /usr/bin/time -f %M -o ../rss.txt
  else
    run long-name.in
  fi
  check "$name: exit status 0" test $status -eq 0
  check "$name: cut to 50" test "$(tail -n 2 c/options.txt | head -n 1)" = " $(printf 'r%.0s' $(seq 50))"$'\r'
  if [ $have_time = yes ] && [ $sanitized = no ]; then
    check "$name: peak memory under 16 MiB" test "$(tail -n 1 rss.txt)" -lt 16384
  fi
done
# An answer followed by 100 MB more on its line, and 100 MB of blanks before
# an answer: both read to the line end, the run goes on.
{ printf 'options.txt\n1\n'; printf '2 '; head -c $big /dev/zero | tr '\0' x; printf '\n'
  head -c $big /dev/zero | tr '\0' ' '; printf 'dip.txt\n2\n0\n1\nparams.txt\n2\n500\n1\n0\n1\nres\n'; } >long-rest.in
run long-rest.in
check "100 MB after and before answers: exit status 0" test $status -eq 0
check "100 MB after and before answers: records" grep -q "^ dip.txt " c/options.txt
# A quoted results name whose quote never closes: 100 MB, then the end.
{ printf "$short'"; head -c $big /dev/zero | tr '\0' q; } >open-quote.in
run open-quote.in
check "unclosed 100 MB quote: exit status 2" test $status -eq 2
check "unclosed 100 MB quote: end of file" grep -q "End of file" c/err.txt
check "unclosed 100 MB quote: no closing records" test "$(cat c/options.txt)" = "$(records_after_lines open-quote.in 13)"
# Ten million commas: empty values for a million initial values (the rest of
# the line is dropped), then the next question takes the next line.
{ printf "${beds}7\n1000\n0\n2\n1000000\n"; head -c 10000000 /dev/zero | tr '\0' ,; printf '\n2\n'; } >commas.in
run commas.in
check "ten million commas: end of file after the next answer" grep -q "Objective Function" c/out.txt
check "ten million commas: exit status 2" test $status -eq 2
zeros=$(awk 'length($0) > 1000 { print gsub(/ 0\.0000000000000000     /, "") }' c/options.txt)
check "ten million commas: a million zeros" test "$zeros" = 1000000

# -- huge and negative counts ------------------------------------------------------
# Each array's count, answered 2147483647 and then the end of input: the run
# stops (end of input, or no memory to be had) and stays small. Answered
# -2147483648, the array has no elements and its answer takes one line.
counts=(
  "options.txt\n%s\n|Data Are (list all that apply)"
  "${beds}7\n1000\n0\n2\n%s\n|Enter initial values for all"
  "${beds}2\n500\n3\n1\n%s\n|Enter minimum dips for all"
  "${beds}2\n500\n4\n10\n%s\n|Enter y intercepts of all"
  "options.txt\n1\n4\nterr.txt\n2\n0\n1\nparams.txt\n2\n500\n1\n0\n%s\n|Enter original terrace surface dip"
  "${beds}2\n500\n1\n0\n2\n0\n0\n1\n%s\n|Are x and y uncertainties different"
)
[ $have_time = no ] && echo "SKIPPED: peak memory (no /usr/bin/time)"
[ $sanitized = yes ] && echo "SKIPPED: counts of 2147483647 and the address-space limit (sanitized build)"
for entry in "${counts[@]}"; do
  stream=${entry%%|*}
  prompt=${entry#*|}
  printf "$stream" -2147483648 >count.in
  echo "7 8 9" >>count.in
  run count.in
  check "count -2147483648 ($prompt): asked" grep -q "$prompt" c/out.txt
  check "count -2147483648 ($prompt): exit status 2" test $status -eq 2
  check "count -2147483648 ($prompt): end of file" grep -q "End of file" c/err.txt
  [ $sanitized = yes ] && continue

  printf "$stream" 2147483647 >count.in
  before=$(records_after_lines count.in $(($(wc -l <count.in) - 1)))
  if [ $have_time = yes ]; then
    run count.in /usr/bin/time -f %M -o ../rss.txt
  else
    run count.in
  fi
  check "count 2147483647 ($prompt): asked or refused" grep -q "$prompt\|Allocation would exceed memory limit" c/out.txt c/err.txt
  check "count 2147483647 ($prompt): end of input or no memory" \
    grep -q "End of file\|Allocation would exceed memory limit" c/err.txt
  check "count 2147483647 ($prompt): exit status" test $status -eq 2 -o $status -eq 1
  if [ -n "$before" ]; then
    check "count 2147483647 ($prompt): earlier records kept" starts_with "$(cat c/options.txt)" "$before"
  else
    # The count is the first answer: its record is all there is.
    check "count 2147483647 ($prompt): only the count record" \
      test "$(cat c/options.txt)" = "  2147483647"$'\r'
  fi
  if [ $have_time = yes ]; then
    check "count 2147483647 ($prompt): peak memory under 64 MiB" test "$(tail -n 1 rss.txt)" -lt 65536
  fi
done

# A huge list answered in part and refused: the elements no value was read
# into are never touched, so memory stays small (on systems without a shared
# zero page, reading them costs as much as writing them).
if [ $sanitized = no ]; then
  printf 'options.txt\n2147483647\n1 /\n' >partial.in
  if [ $have_time = yes ]; then
    run partial.in /usr/bin/time -f %M -o ../rss.txt
  else
    run partial.in
  fi
  check "count 2147483647, list answered in part: refused or no memory" \
    grep -q "Invalid Command\|Allocation would exceed memory limit" c/out.txt c/err.txt
  check "count 2147483647, list answered in part: exit status" test $status -eq 2 -o $status -eq 1
  if [ $have_time = yes ]; then
    check "count 2147483647, list answered in part: peak memory under 64 MiB" \
      test "$(tail -n 1 rss.txt)" -lt 65536
  fi
fi

# The terrace uncertainties take the terrace count asked earlier: with no
# terraces, every terrace array's answer is one line.
printf 'options.txt\n1\n4\nterr.txt\n2\n0\n1\nparams.txt\n2\n500\n1\n0\n-2147483648\nx\nx\n0\n2\n0\n0\n7 8 9\n' >count.in
run count.in
check "count -2147483648 (terrace uncertainties): asked" grep -q "Enter Uncertainty in all  -2147483648  Terrace" c/out.txt
check "count -2147483648 (terrace uncertainties): exit status 2" test $status -eq 2
check "count -2147483648 (terrace uncertainties): end of file" grep -q "End of file" c/err.txt

# -- an address-space limit -----------------------------------------------------------
# Half a gigabyte cannot hold a 16 GiB array: exit 1 with the memory message,
# and the records before it stay.
if [ $sanitized = no ]; then
  printf "${beds}7\n1000\n0\n2\n2147483647\n1 2 3\n" >vlimit.in
  before=$(records_after_lines vlimit.in 14)
  run vlimit.in bash -c 'ulimit -v 500000; exec "$0"'
  check "address-space limit: exit status 1" test $status -eq 1
  check "address-space limit: system's text" grep -q "^Operating system error: Cannot allocate memory$" c/err.txt
  check "address-space limit: message" grep -q "^Allocation would exceed memory limit$" c/err.txt
  check "address-space limit: earlier records kept" test "$(cat c/options.txt)" = "$before"
fi

summary
