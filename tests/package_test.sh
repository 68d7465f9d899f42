#!/usr/bin/env bash
# What a user gets: the files `cmake --install` puts under a prefix, or those
# of the Debian package that cpack makes, each unpacked in a scratch folder
# (compressed pages, the copyright file and the changelog as Debian wants
# them), and the installed wizard run there on the typical answers.
# Usage: package_test.sh install BUILD VERSION HAS_EXPLAIN path/to/cmake [HAS_WEB]
#        package_test.sh deb     BUILD VERSION HAS_EXPLAIN path/to/cpack [HAS_WEB]
# HAS_EXPLAIN is 1 when trishear-options-explain is built, HAS_WEB when
# trishear-options-web is. Exit 77: skipped.
set -u
. "$(dirname "$(readlink -f "$0")")/check.sh"
mode=$1
build=$(readlink -f "$2")
version=$3
has_explain=$4
tool=$5
has_web=${6:-0}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
fixture=$source_dir/tests/dialogues/full-typical
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

programs=(trishear-options)
[ "$has_explain" = 1 ] && programs+=(trishear-options-explain)
[ "$has_web" = 1 ] && programs+=(trishear-options-web)

if [ "$mode" = deb ]; then
  missing=()
  for t in dpkg-deb dpkg-shlibdeps file readelf; do
    command -v $t >/dev/null || missing+=($t)
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "SKIPPED: ${missing[*]} not installed (Debian: dpkg-dev, file, binutils); no Debian package made"
    exit 77
  fi
  if ! "$tool" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAILED: cpack -G DEB"
    exit 1
  fi
  debs=("$work"/out/*.deb)
  check "one package made" test ${#debs[@]} -eq 1 -a -f "${debs[0]}"
  deb=${debs[0]}
  echo "$(basename "$deb"): $(stat -c %s "$deb") bytes"
  field() { dpkg-deb -f "$deb" "$1"; }
  check "package name" test "$(field Package)" = trishear-options
  check "package version" test "$(field Version)" = "$version"
  check "file name" test "$(basename "$deb")" = "trishear-options_${version}_$(field Architecture).deb"
  # Name <user@host.domain>: Debian's checker refuses a host that is no
  # domain (localhost).
  check "maintainer field: name <address>" \
    bash -c '[[ $1 =~ ^[^\<\>@]+\ \<[^\<\>@\ ]+@[^\<\>@\ ]+\.[^\<\>@\ ]+\>$ ]]' _ "$(field Maintainer)"
  check "section" test -n "$(field Section)"
  check "description" test -n "$(field Description)"
  root=$work/root
  dpkg-deb -x "$deb" "$root"
  prefix=$root/usr
else
  root=$work/prefix
  prefix=$root
  if ! "$tool" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAILED: cmake --install"
    exit 1
  fi
fi

# Exactly the programs, one compressed page each, the README, the copyright
# file and the changelog: nothing from tests, benchmarks or fuzzers.
rel=${prefix#"$root"}
rel=${rel#/}
rel=${rel:+$rel/}
doc=$prefix/share/doc/trishear-options
wanted=$({
  for f in README.md copyright changelog.gz; do
    echo "${rel}share/doc/trishear-options/$f"
  done
  for p in "${programs[@]}"; do
    echo "${rel}bin/$p"
    echo "${rel}share/man/man1/$p.1.gz"
  done
} | sort)
actual=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
check "file list" test "$actual" = "$wanted"
[ "$actual" = "$wanted" ] || diff <(echo "$wanted") <(echo "$actual")
echo "$actual"

# Compressed as Debian wants, with gzip -9n: best compression (extra flags
# 2), no file name (flag bit 3) and no time stamp, so that the same text
# always gives the same bytes.
gzip_9n() {  # file
  local h
  h=$(od -An -tx1 -N9 "$1" | tr -d ' \n')
  gzip -t "$1" && [ "${h:0:4}" = 1f8b ] && (((0x${h:6:2} & 8) == 0)) &&
    [ "${h:8:8}" = 00000000 ] && [ "${h:16:2}" = 02 ]
}

for p in "${programs[@]}"; do
  check "$p is executable" test -x "$prefix/bin/$p"
  page=$prefix/share/man/man1/$p.1.gz
  check "$p(1) compressed with gzip -9n" gzip_9n "$page"
  check "$p(1) shows version $version" \
    bash -c 'gzip -dc "$1" | grep -q "^\.TH .*$2"' _ "$page" "${version//./\\.}"
done
for f in README.md copyright changelog.gz; do
  check "$f readable by all" test "$(stat -c %a "$doc/$f" 2>/dev/null)" = 644
done

# The copyright file in Debian's machine-readable format, holding LICENSE's
# holder and text (each line indented one blank, an empty one written " .").
copyright=$doc/copyright
check "copyright: machine-readable format" \
  test "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
holder=$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE")
check "copyright: holder as in LICENSE" grep -qxF "Copyright: $holder" "$copyright"
check "copyright: the MIT licence (Debian's name: Expat)" grep -qxF "License: Expat" "$copyright"
check "copyright: the text of LICENSE" \
  cmp <(sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//') \
      <(sed '1,/^Copyright (c) /d' "$source_dir/LICENSE" | sed '1{/^$/d}')

# The changelog: a Debian changelog whose latest entry is this version.
check "changelog.gz compressed with gzip -9n" gzip_9n "$doc/changelog.gz"
gzip -dc "$doc/changelog.gz" >"$work/changelog" 2>/dev/null
check "changelog: latest entry is version $version" \
  bash -c 'head -n 1 "$1" | grep -qE "^trishear-options \($2\) [a-z-]+; urgency=[a-z]+$"' _ \
  "$work/changelog" "${version//./\\.}"
if command -v dpkg-parsechangelog >/dev/null; then
  check "changelog: dpkg-parsechangelog reads it" \
    bash -c 'test "$(dpkg-parsechangelog -l "$1" -S Version 2>/dev/null)" = "$2"' _ "$work/changelog" "$version"
fi

# Dependencies follow what the programs are linked to: the package of every
# library a program needs directly, and nothing when all are static.
if [ "$mode" = deb ]; then
  depends=$(field Depends)
  dynamic=no
  for p in "${programs[@]}"; do
    bin=$prefix/bin/$p
    file -L "$bin" | grep -q 'dynamically linked' || continue
    dynamic=yes
    for soname in $(readelf -d "$bin" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
      path=$(ldd "$bin" | awk -v l="$soname" '$1 == l && $2 == "=>" { print $3 }')
      pkg=$(dpkg -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1)
      [ -n "$pkg" ] || continue  # not from a package: nothing to depend on
      check "$p: depends on $pkg (for $soname)" \
        bash -c 'grep -Eq "(^|, )$1( |,|$)" <<<"$2"' _ "$pkg" "$depends"
    done
  done
  [ $dynamic = yes ] || check "static programs: no dependencies" test -z "$depends"
  echo "Depends: ${depends:-(none)}"
fi

# The installed wizard, run from a folder of its own on the typical answers,
# makes the same dialogue and options file as the fixture.
run=$work/run
mkdir "$run"
for name in $(sed -n 's/^exists=//p' "$fixture/expect"); do
  case $name in
    */) mkdir -p "$run/$name" ;;
    *) echo data >"$run/$name" ;;
  esac
done
(cd "$run" && "$prefix/bin/trishear-options" <"$fixture/answers" >console.out 2>err.out)
check "typical run: exit status 0" test $? -eq 0
check "typical run: options file" cmp "$run/options.txt" "$fixture/options"
check "typical run: console" cmp "$run/console.out" "$fixture/console"
check "typical run: no diagnostic" test ! -s "$run/err.out"

if [ "$has_explain" = 1 ]; then
  check "explainer --version" bash -c '"$1" --version | grep -qF "$2"' _ "$prefix/bin/trishear-options-explain" "$version"
fi

if [ "$has_web" = 1 ]; then
  check "web --help names the loopback address" \
    bash -c '"$1" --help | grep -qF "127.0.0.1"' _ "$prefix/bin/trishear-options-web"
  check "the installed wizard's --web finds the server beside it" \
    bash -c '"$1" --web --help | grep -qF "usage: trishear-options-web"' _ "$prefix/bin/trishear-options"
fi

summary
