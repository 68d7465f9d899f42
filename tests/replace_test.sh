#!/usr/bin/env bash
# A revision (--from) replaces its file as a careful editor does: through a
# symbolic link, keeping mode and owner, refusing what the user may not
# write, and never leaving a file beside it.
# Usage: replace_test.sh path/to/trishear-options
set -u
. "$(dirname "$(readlink -f "$0")")/check.sh"
bin=$(readlink -f "$1")
typical=$(dirname "$(readlink -f "$0")")/dialogues/full-typical
work=$(readlink -f "$(mktemp -d)")
chmod 755 "$work"
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$bin" ./wizard
chmod 755 ./wizard

# A folder the typical file can be revised in: its data files and the file.
folder() {  # name
  mkdir -p "$1"
  touch "$1/bed.txt" "$1/dip.txt" "$1/params.txt"
  cp "$typical/options" "$1/options.txt"
}
# Exactly these names in a folder, hidden ones included.
holds() {  # folder, names...
  local folder=$1
  shift
  test "$(ls -A "$folder" | sort | tr '\n' ' ')" = "$(printf '%s\n' "$@" bed.txt dip.txt params.txt | sort | tr '\n' ' ')"
}
revise() {  # command...: revises options.txt of the current folder, nmodels set to 500
  "$@" --from options.txt --set nmodels=500 >"$work/out.txt" 2>"$work/err.txt"
}

# Root may write anything: the cases of a user who may not write run as
# nobody. Without root the tests run as an unprivileged user already.
as_other=()
if [ "$(id -u)" = 0 ]; then
  if command -v setpriv >/dev/null; then
    as_other=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  else
    echo "SKIPPED: the cases of an unprivileged user (root without setpriv)"
  fi
fi
unprivileged=no
if [ "$(id -u)" != 0 ] || [ ${#as_other[@]} -gt 0 ]; then
  unprivileged=yes
fi

# A link, through a second link, to a file in another folder: the file it
# leads to is revised, both links stay links.
folder links
folder links/real
cp "$typical/options" links/real/revised.txt
rm links/options.txt
ln -s real/revised.txt links/second.txt
ln -s second.txt links/options.txt
(cd links && revise ../wizard)
check "link: exit status 0" test $? -eq 0
check "link: stays a link" test -L links/options.txt
check "link: the second stays a link" test "$(readlink links/second.txt)" = real/revised.txt
check "link: the file it leads to is revised" grep -q '^                  500' links/real/revised.txt
check "link: nothing beside the links" holds links options.txt second.txt real
check "link: nothing beside the file" holds links/real options.txt revised.txt

# The mode is kept, the owner too (a file root revises for another user).
folder mode
chmod 640 mode/options.txt
(cd mode && revise ../wizard)
check "mode: exit status 0" test $? -eq 0
check "mode: revised" grep -q '^                  500' mode/options.txt
check "mode: kept" test "$(stat -c %a mode/options.txt)" = 640
check "mode: nothing beside" holds mode options.txt
if [ "$(id -u)" = 0 ]; then
  folder owner
  chown 65534:65534 owner/options.txt
  (cd owner && revise ../wizard)
  check "owner: exit status 0" test $? -eq 0
  check "owner: revised" grep -q '^                  500' owner/options.txt
  check "owner: kept" test "$(stat -c %u:%g owner/options.txt)" = 65534:65534
  check "owner: nothing beside" holds owner options.txt
else
  echo "SKIPPED: owner kept (only root gives a file to another user)"
fi

# A file with another name (a hard link) is refused: replaced, the other
# name would keep the old contents.
folder hard
ln hard/options.txt hard/other.txt
(cd hard && revise ../wizard)
check "hard link: exit status 2" test $? -eq 2
check "hard link: says why" grep -q "^trishear-options: Cannot replace file 'options.txt': it has 2 hard links, and the other names would keep the old contents; nothing was written$" err.txt
check "hard link: unchanged" cmp -s hard/options.txt "$typical/options"
check "hard link: still linked" test "$(stat -c %h hard/options.txt)" = 2
check "hard link: nothing beside" holds hard options.txt other.txt

if [ $unprivileged = yes ]; then
  # A file the user may read but not write: refused as a plain run refuses
  # it, unchanged.
  folder ro
  chmod 444 ro/options.txt
  chmod 777 ro  # the folder is no obstacle: the file alone is
  (cd ro && printf 'options.txt\n2\n' | "${as_other[@]}" ../wizard >"$work/out.txt" 2>"$work/err.txt")
  check "read-only, plain run: refused" grep -q '^Runtime error: Cannot write to file opened for READ$' err.txt
  (cd ro && revise "${as_other[@]}" ../wizard)
  check "read-only: exit status 2" test $? -eq 2
  check "read-only: the plain run's message" grep -q '^trishear-options: Cannot write to file opened for READ; nothing was written$' err.txt
  check "read-only: unchanged" cmp -s ro/options.txt "$typical/options"
  check "read-only: nothing beside" holds ro options.txt

  # A file the user may write in a folder they may not: said plainly,
  # naming the file and the folder, never a name the person did not choose.
  folder shut
  chown 65534 shut/options.txt
  chmod 555 shut
  (cd shut && revise "${as_other[@]}" ../wizard)
  status=$?
  check "unwritable folder: exit status 2" test $status -eq 2
  check "unwritable folder: names the file and its folder" grep -q "^trishear-options: Cannot replace file 'options.txt': no file can be made in its folder '$work/shut': Permission denied; nothing was written$" err.txt
  check "unwritable folder: unchanged" cmp -s shut/options.txt "$typical/options"
  check "unwritable folder: nothing beside" holds shut options.txt
fi

summary
