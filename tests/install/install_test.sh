#!/usr/bin/env bash
# Installs the build into a temporary prefix, as `make install PREFIX=…`
# does, and checks what a desktop finds there: both programs, the desktop
# entry (desktop-file-validate), the icon at each size of the theme, drawn
# at that size, and the man pages. Then the installed reader runs headless
# from a folder of its own: it must paint the same first screen as the
# build's reader, reading nothing from the build or the source folder.
#   install_test.sh BUILD_DIR SOURCE_DIR
set -u
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/lumora-install-XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }

for f in bin/lumora bin/lumora-book; do [ -x "$prefix/$f" ] || fail "$f is not installed as a program"; done
for f in share/man/man1/lumora.1 share/man/man1/lumora-book.1; do
  [ -s "$prefix/$f" ] || { fail "$f is missing"; continue; }
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/$f" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$f: $warnings"
done

entry=$prefix/share/applications/lumora.desktop
if [ -f "$entry" ]; then
  out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate: $out"
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$prefix/bin/$exec_name" ] || fail "Exec=$exec_name is not an installed program"
  icon_name=$(sed -n 's/^Icon=//p' "$entry")
else
  fail "no desktop entry"
  icon_name=lumora
fi

# Each size's picture: a PNG of exactly that size.
for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon_name.png
  [ -f "$png" ] || { fail "no ${size}x${size} icon"; continue; }
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $dims"
done

# The installed reader, headless, from its own folder with a bare
# environment: no display, its own registry and runtime folder.
run=$work/run
mkdir -p "$run/runtime" && chmod 700 "$run/runtime"
# Leaks are the sanitizer builds' own tests' business; here a tracer runs.
start() {
  (cd "$run" && env -i HOME="$run" PATH=/usr/bin:/bin XDG_RUNTIME_DIR="$run/runtime" \
     XDG_CONFIG_HOME="$run/config" ASAN_OPTIONS=detect_leaks=0 "$@")
}
start "$build/lumora" --backend headless --registry "$run/build.reg" --screenshot "$run/build.png" ||
  fail "the build's reader ended with $?"
tracer=()
if strace -f -qq -o /dev/null true 2>/dev/null; then tracer=(strace -f -qq -e trace=open,openat -o "$run/opened"); fi
start "${tracer[@]}" "$prefix/bin/lumora" --backend headless --registry "$run/installed.reg" \
  --screenshot "$run/installed.png" || fail "the installed reader ended with $?"
cmp -s "$run/build.png" "$run/installed.png" || fail "the installed reader's screen differs from the build's"
if [ ${#tracer[@]} -gt 0 ]; then
  reached=$(grep -E "\"($build|$source)[/\"]" "$run/opened" | grep -v ENOENT)
  [ -z "$reached" ] || fail "the installed reader opened files of the build or the source: $reached"
else
  echo "note: strace cannot trace here; the files the reader opens are not checked"
fi
version=$(start "$prefix/bin/lumora-book" --version)
[ "$version" = "lumora-book $(start "$prefix/bin/lumora" --version | sed 's/^lumora //')" ] || fail "versions: $version"

[ $failures -eq 0 ]
