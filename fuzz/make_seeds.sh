#!/usr/bin/env bash
# Builds the seed corpora of the fuzzers from the dialogue fixtures: their
# answers for the reader and the dialogue, their options files for the
# explainer, and requests to the form's server (web_seeds.py).
# Usage: make_seeds.sh OUTDIR   (makes OUTDIR/dialogue, OUTDIR/reader,
#        OUTDIR/explain and OUTDIR/web)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=$1
mkdir -p "$out/dialogue" "$out/reader" "$out/explain" "$out/web"
# Reader inputs start with the shape of the targets (see fuzz_reader.cpp):
# one integer; one 8-byte integer; one double; one name; five doubles and an
# integer; three integers and two names.
headers=('\x00\x04\x80' '\x00\x05\x02' '\x00\x06\x03' '\x00\x07\x80' '\x01\x16\x04\x05' '\x01\x0c\x0b\x01')
for answers in "$here"/tests/dialogues/*/answers; do
  name=$(basename "$(dirname "$answers")")
  cp "$answers" "$out/dialogue/$name"
  for i in "${!headers[@]}"; do
    { printf "${headers[$i]}"; cat "$answers"; } >"$out/reader/$name-$i"
  done
done
for options in "$here"/tests/dialogues/*/options; do
  cp "$options" "$out/explain/$(basename "$(dirname "$options")")"
done
python3 "$here/fuzz/web_seeds.py" "$here/tests/dialogues/full-typical/answers" "$out/web"
