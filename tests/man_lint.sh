#!/usr/bin/env bash
# Lints every man page (*.1) in the folders given: the pages kept as they are
# in man/ and those made from templates in the build folder. Any warning of
# mandoc or groff fails; the test is skipped (77) when neither is installed.
# Usage: man_lint.sh folder...
set -u
. "$(dirname "$(readlink -f "$0")")/check.sh"

have_mandoc=no
have_groff=no
command -v mandoc >/dev/null && have_mandoc=yes
command -v groff >/dev/null && have_groff=yes
if [ $have_mandoc = no ] && [ $have_groff = no ]; then
  echo "SKIPPED: neither mandoc nor groff is installed (Debian: mandoc, groff-base)"
  exit 77
fi
[ $have_mandoc = yes ] || echo "mandoc not installed: groff only"
[ $have_groff = yes ] || echo "groff not installed: mandoc only"

# A warning is output, whatever the exit status says.
silent() {  # command...
  local out
  out=$("$@" 2>&1)
  local status=$?
  [ -n "$out" ] && printf '%s\n' "$out"
  [ $status -eq 0 ] && [ -z "$out" ]
}

pages=()
for dir in "$@"; do
  for page in "$dir"/*.1; do
    [ -f "$page" ] && pages+=("$page")
  done
done
check "at least one page found" test ${#pages[@]} -gt 0

for page in "${pages[@]}"; do
  echo "$page"
  # A template left unfilled would show its placeholders.
  check "$page: no placeholder left" bash -c '! grep -n "@[A-Z_]*@" "$1"' _ "$page"
  check "$page: has NAME and SYNOPSIS" bash -c 'grep -q "^\.SH NAME" "$1" && grep -q "^\.SH SYNOPSIS" "$1" || grep -q "^\.Sh NAME" "$1"' _ "$page"
  if [ $have_mandoc = yes ]; then
    check "$page: mandoc -T lint" silent mandoc -T lint -W warning "$page"
  fi
  if [ $have_groff = yes ]; then
    # -t: tables; -ww: every warning; -z: no output, only the diagnostics.
    check "$page: groff -man -ww" silent groff -t -man -ww -z "$page"
  fi
done

summary
