#!/usr/bin/env bash
# Installs the built tree into a temporary prefix and checks it as a user would meet it: every
# file in its place, a valid desktop entry, a MIME type that maps *.85, readable manual pages,
# and the installed corvane-cli running an example from another folder with its instruction set
# found in share/corvane/.
# Usage: check_install.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >/dev/null

# The layout.
for file in \
    bin/corvane bin/corvane-cli \
    share/corvane/InstSet.Dat share/corvane/readme.rtf \
    share/applications/corvane.desktop \
    share/mime/packages/corvane.xml \
    share/icons/hicolor/scalable/apps/corvane.svg \
    share/icons/hicolor/48x48/apps/corvane.png \
    share/icons/hicolor/128x128/apps/corvane.png \
    share/icons/hicolor/256x256/apps/corvane.png \
    share/man/man1/corvane.1.gz share/man/man1/corvane-cli.1.gz \
    share/doc/corvane/examples/sum_array.85; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done
for program in corvane corvane-cli; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done
# Nothing but the programs in bin/: the data must be found through share/corvane/.
extra=$(cd "$prefix/bin" && ls | grep -vx -e corvane -e corvane-cli || true)
[ -z "$extra" ] || fail "bin/ holds more than the programs: $extra"
cmp -s "$source/data/InstSet.Dat" "$prefix/share/corvane/InstSet.Dat" ||
    fail "share/corvane/InstSet.Dat differs from data/InstSet.Dat"
head -c 5 "$prefix/share/corvane/readme.rtf" | grep -q '{\\rtf' || fail "readme.rtf is not RTF"

# Each PNG is as large as its folder says: width and height are bytes 16 to 23 of the header.
for size in 48 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/corvane.png"
    [ -f "$png" ] || continue
    header=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
    expected=$(printf '89504e470d0a1a0a0000000d49484452%08x%08x' "$size" "$size")
    [ "$header" = "$expected" ] || fail "${size}x${size}/apps/corvane.png is not a ${size} px PNG"
done

# The desktop entry is valid and opens program files.
entry="$prefix/share/applications/corvane.desktop"
if [ -f "$entry" ]; then
    # Hints are advice (three main categories are listed on purpose); anything else is a fault.
    status=0
    report=$(desktop-file-validate "$entry" 2>&1) || status=$?
    complaints=$(grep -v ': hint: ' <<<"$report" || true)
    [ "$status" -eq 0 ] && [ -z "$complaints" ] || fail "desktop-file-validate: $report"
    for line in 'Exec=corvane %f' 'Icon=corvane' 'MimeType=text/x-8085-asm;'; do
        grep -qxF "$line" "$entry" || fail "the desktop entry lacks $line"
    done
fi

# The MIME database built from the installed type maps *.85 to text/x-8085-asm, a kind of text,
# and xdg-mime, looking in the prefix only, names that type for a program file.
XDG_DATA_HOME="$prefix/share" update-mime-database "$prefix/share/mime" >/dev/null
grep -qxF 'text/x-8085-asm:*.85' "$prefix/share/mime/globs" || fail "*.85 is not text/x-8085-asm"
grep -qxF 'text/x-8085-asm text/plain' "$prefix/share/mime/subclasses" ||
    fail "text/x-8085-asm is not a sub-class of text/plain"
cp "$source/examples/sum_array.85" "$work/prog.85"
# Without a desktop session named, xdg-mime asks the shared database (through mimetype).
filetype=$(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION \
    -u GNOME_DESKTOP_SESSION_ID -u MATE_DESKTOP_SESSION_ID XDG_DATA_DIRS="$prefix/share" \
    XDG_DATA_HOME="$work/nohome" xdg-mime query filetype "$work/prog.85" 2>&1) || true
[ "$filetype" = text/x-8085-asm ] || fail "xdg-mime query filetype prog.85 says: $filetype"

# The manual pages format without warnings.
for page in corvane corvane-cli; do
    file="$prefix/share/man/man1/$page.1.gz"
    [ -f "$file" ] || continue
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man $page warns: $warnings"
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$file" 2>/dev/null | grep -q "^NAME" ||
        fail "man $page has no NAME section"
done

# The installed driver runs an example from another folder, reading share/corvane/InstSet.Dat.
mkdir "$work/elsewhere"
cd "$work/elsewhere"
cp "$source/examples/sum_array.85" .
status=0
output=$("$prefix/bin/corvane-cli" run sum_array.85 --dump 2000-2009 2>"$work/err") || status=$?
[ "$status" -eq 0 ] || fail "installed corvane-cli run exits $status: $(cat "$work/err")"
grep -qxF '2000: 12 34 56 78 9A BC DE F0 38 04' <<<"$output" ||
    fail "installed corvane-cli run printed: $output"

version=$(sed -n 's/^project(Corvane VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[ "$("$prefix/bin/corvane-cli" --version)" = "corvane-cli $version" ] ||
    fail "corvane-cli --version does not print $version"
[ "$("$prefix/bin/corvane" --version)" = "corvane $version" ] ||
    fail "corvane --version does not print $version"
"$prefix/bin/corvane-cli" --help | grep -q '^Exit status:' || fail "corvane-cli --help"

# Each option that --help lists is in the program's manual page too.
for program in corvane corvane-cli; do
    page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$prefix/share/man/man1/$program.1.gz" 2>/dev/null)
    for option in $("$prefix/bin/$program" --help | grep -o -- '--[a-z-]*[a-z]' | sort -u); do
        grep -qF -- "$option" <<<"$page" || fail "man $program does not describe $option"
    done
done

# Without share/corvane/InstSet.Dat the driver names both places it looked.
rm "$prefix/share/corvane/InstSet.Dat"
status=0
"$prefix/bin/corvane-cli" run sum_array.85 >/dev/null 2>"$work/err" || status=$?
[ "$status" -eq 4 ] || fail "without an instruction set corvane-cli exits $status, not 4"
grep -qF "Instruction set not found - $prefix/bin/InstSet.Dat or $prefix/share/corvane/InstSet.Dat" \
    "$work/err" || fail "the message does not name both places: $(cat "$work/err")"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "installed layout checked"
