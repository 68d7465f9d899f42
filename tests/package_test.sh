#!/usr/bin/env bash
# What a user gets: the files `cmake --install` puts under a prefix, or those
# of the Debian package that cpack makes, each unpacked in a scratch folder,
# and the installed wizard run there on the typical answers.
# Usage: package_test.sh install BUILD VERSION HAS_EXPLAIN path/to/cmake
#        package_test.sh deb     BUILD VERSION HAS_EXPLAIN path/to/cpack
# HAS_EXPLAIN is 1 when trishear-options-explain is built. Exit 77: skipped.
set -u
. "$(dirname "$(readlink -f "$0")")/check.sh"
mode=$1
build=$(readlink -f "$2")
version=$3
has_explain=$4
tool=$5
fixture=$(cd "$(dirname "$0")/dialogues/full-typical" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

programs=(trishear-options)
[ "$has_explain" = 1 ] && programs+=(trishear-options-explain)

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
  check "maintainer field" test -n "$(field Maintainer)"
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

# Exactly the programs, one page each and the README: nothing from tests,
# benchmarks or fuzzers. Pages may be compressed by the packager.
rel=${prefix#"$root"}
rel=${rel#/}
rel=${rel:+$rel/}
wanted=$({
  echo "${rel}share/doc/trishear-options/README.md"
  for p in "${programs[@]}"; do
    echo "${rel}bin/$p"
    echo "${rel}share/man/man1/$p.1"
  done
} | sort)
actual=$(cd "$root" && find . -type f | sed 's|^\./||; s|\.gz$||' | sort)
check "file list" test "$actual" = "$wanted"
[ "$actual" = "$wanted" ] || diff <(echo "$wanted") <(echo "$actual")
echo "$actual"

for p in "${programs[@]}"; do
  check "$p is executable" test -x "$prefix/bin/$p"
  page=$(ls "$prefix/share/man/man1/$p.1"* 2>/dev/null | head -n 1)
  check "$p(1) shows version $version" \
    bash -c 'gzip -dcf "$1" | grep -q "^\.TH .*$2"' _ "${page:-/nonexistent}" "${version//./\\.}"
done
check "README readable by all" test "$(stat -c %a "$prefix/share/doc/trishear-options/README.md")" = 644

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

summary
