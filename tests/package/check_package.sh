#!/usr/bin/env bash
# The Debian package as a weaver gets it: build it with tools/package.sh, check it with
# lintian, its binary's hardening and that a second build makes the same package, install
# it with apt-get, validate the installed desktop entry, AppStream file and thumbnailer,
# make thumbnails as a file manager would with the installed program, ask the MIME
# database for the two file types, open a draft through the desktop entry's Exec line
# under Xvfb and compare the screen with the build's own program showing the same file,
# then remove the package and check that none of its files is left. Needs root (it
# installs).
# Usage: tests/package/check_package.sh [BUILD_DIR]   (default build/)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
scratch="$build/package-check"
id=org.loomwright.Loomwright
fail() { echo "FAIL: $*"; exit 1; }

[ "$(id -u)" -eq 0 ] || { echo "not root: the package cannot be installed, skipped"; exit 77; }
rm -rf "$scratch"; mkdir -p "$scratch"

echo "== the package"
deb=$("$root/tools/package.sh" "$build")
version=$(sed -n 's/^project(Loomwright VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ "$(basename "$deb")" = "loomwright_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "the package is named $(basename "$deb")"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "dpkg-shlibdeps found no Qt dependency"
dpkg-deb -f "$deb" Recommends | grep -qw libcups2 || fail "libcups2 is not recommended"
dpkg-deb -f "$deb" Maintainer Description Recommends

echo "== lintian"
# Errors and warnings fail; the informational tags are shown too.
lintian --info --display-info --fail-on error,warning "$deb" 2>&1 | grep -v '^running with root' || true
lintian --fail-on error,warning "$deb" >/dev/null 2>&1 || fail "lintian finds errors or warnings"
echo "lintian: no error, no warning"

echo "== the binary: Debian's hardening, no compiler notes"
rm -rf "$scratch/unpacked"; dpkg-deb -R "$deb" "$scratch/unpacked"
binary="$scratch/unpacked/usr/bin/loomwright"
# Read whole first: grep -q ending early would kill readelf, and pipefail take that as a failure.
header=$(readelf -W -h -l -d -S "$binary")
symbols=$(readelf -W --dyn-syms "$binary")
grep -q 'Type:.*DYN' <<< "$header" || fail "the program is not position-independent"
grep -q 'GNU_RELRO' <<< "$header" || fail "no relro"
grep -Eq 'BIND_NOW|FLAGS.*NOW' <<< "$header" || fail "no bind-now"
grep -q '__stack_chk_fail' <<< "$symbols" || fail "no stack protector"
grep -Eq '__[a-z]+_chk@' <<< "$symbols" || fail "no fortified functions"
grep -q '\.comment' <<< "$header" && fail "the program keeps its .comment section"
echo "PIE, relro, bind-now, stack protector, fortified functions; no .comment"

echo "== two builds of one commit make the same package"
again=$("$root/tools/package.sh" "$scratch/again")
rm -rf "$scratch/unpacked-again"; dpkg-deb -R "$again" "$scratch/unpacked-again"
diff -r "$scratch/unpacked" "$scratch/unpacked-again" || fail "a second build made other contents"
cmp "$deb" "$again" || fail "a second build made another package"
rm -rf "$scratch/again" "$scratch/unpacked-again"
echo "the same, byte for byte"

echo "== install"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
dpkg-query -L loomwright > "$scratch/files"
# A failure on the way still removes the package (and, later, the display).
remove_package() { DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq loomwright >/dev/null 2>&1 || true; }
trap remove_package EXIT

echo "== desktop entry and AppStream"
desktop=/usr/share/applications/$id.desktop
desktop-file-validate "$desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$id.metainfo.xml"
for field in "Exec=loomwright %F" "Icon=$id" "Categories=Graphics;" \
             "MimeType=application/x-loomwright;application/x-wif;" "Name=Loomwright"; do
    grep -qx "$field" "$desktop" || fail "the desktop entry has no line $field"
done
grep -E '^(Name|GenericName|Comment|Exec|Icon|Categories|MimeType)=' "$desktop"
for size in 16 32 48 64 128 256; do
    [ -f "/usr/share/icons/hicolor/${size}x$size/apps/$id.png" ] || fail "no $size-pixel icon"
done
[ -f "/usr/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
# The icon as the applications menu shows it, small and large, for a person to look at.
convert -background '#e0e0e0' "/usr/share/icons/hicolor/48x48/apps/$id.png" \
    "/usr/share/icons/hicolor/128x128/apps/$id.png" -gravity center +append "$scratch/icon-sizes.png"
[ -f /usr/share/man/man1/loomwright.1.gz ] || fail "no manual page"
[ "$(zcat /usr/share/man/man1/loomwright.1.gz | grep '^\.SH' | tail -n1)" = ".SH SEE ALSO" ] ||
    fail "the manual page does not end with SEE ALSO"
release=$(date -u -d "$(dpkg-parsechangelog -l "$root/data/changelog" -S Date)" +%Y-%m-%d)
zcat /usr/share/man/man1/loomwright.1.gz | grep '^\.TH' | grep -q "\"$release\"" || fail "the manual page is not dated $release"
grep -q "date=\"$release\"" "/usr/share/metainfo/$id.metainfo.xml" || fail "the AppStream release is not dated $release"
for doc in README.md copyright changelog.gz; do
    [ -f "/usr/share/doc/loomwright/$doc" ] || fail "no $doc"
done
[ "$(/usr/bin/loomwright --version)" = "Loomwright $version" ] || fail "--version prints something else"

echo "== file types"
update-mime-database /usr/share/mime
printf '*  Weaving pattern file.\r\n' > "$scratch/Draft.LMW"
printf '[WIF]\r\nVersion=1.1\r\n' > "$scratch/cloth.wif"
printf '[WIF]\r\nVersion=1.1\r\n' > "$scratch/cloth-without-extension"
expect_type() {  # file type
    local found; found=$(xdg-mime query filetype "$1")
    [ "$found" = "$2" ] || fail "$1 is $found, not $2"
    echo "$(basename "$1"): $found"
}
expect_type "$scratch/Draft.LMW" application/x-loomwright
expect_type "$scratch/cloth.wif" application/x-wif
expect_type "$scratch/cloth-without-extension" application/x-wif
# "Open with": the desktop database names the entry for both types.
for type in application/x-loomwright application/x-wif; do
    [ "$(xdg-mime query default "$type")" = "$id.desktop" ] || fail "$type does not open with $id.desktop"
done

echo "== the thumbnailer"
thumbnailer=/usr/share/thumbnailers/$id.thumbnailer
[ -f "$thumbnailer" ] || fail "no $thumbnailer"
cat "$thumbnailer"
[ "$(head -n1 "$thumbnailer")" = "[Thumbnailer Entry]" ] || fail "the thumbnailer has no [Thumbnailer Entry] group"
for field in "TryExec=loomwright" "Exec=loomwright --thumbnail %s %i %o" \
             "MimeType=application/x-loomwright;application/x-wif;"; do
    grep -qx "$field" "$thumbnailer" || fail "the thumbnailer has no line $field"
done
[ "$(grep -c '=' "$thumbnailer")" -eq 3 ] || fail "the thumbnailer has other keys"
[ "$(command -v "$(sed -n 's/^TryExec=//p' "$thumbnailer")")" = /usr/bin/loomwright ] || fail "TryExec is not the installed program"
# As the file manager runs it: %s the size, %i the file, %o the PNG to write; no display.
cp "$root/fuzz/corpus/pattern_file/full.lmw" "$scratch/Twill.LMW"
cp "$root/fuzz/corpus/wif_file/crop_and_colours.wif" "$scratch/cloth.wif"
for file in "$scratch/Twill.LMW" "$scratch/cloth.wif"; do
    read -r -a line <<< "$(sed -n 's/^Exec=//p' "$thumbnailer")"
    for i in "${!line[@]}"; do
        case "${line[$i]}" in %s) line[$i]=256 ;; %i) line[$i]=$file ;; %o) line[$i]=$file.png ;; esac
    done
    (cd / && env -u DISPLAY -u WAYLAND_DISPLAY "${line[@]}") || fail "the thumbnailer failed on $file"
    env -u DISPLAY "$build/loomwright" --thumbnail 256 "$file" "$file.build.png"
    cmp "$file.png" "$file.build.png" || fail "the installed program's thumbnail of $file is not the build's"
    echo "$(basename "$file"): $(file -b "$file.png")"
done
env -u DISPLAY /usr/bin/loomwright --thumbnail 256 "$scratch/missing.lmw" "$scratch/missing.png" 2>/dev/null &&
    fail "a thumbnail of a missing file succeeded"
[ ! -e "$scratch/missing.png" ] || fail "a thumbnail of a missing file left a PNG"
# The thumbnails as the file manager shows them, for a person to look at.
convert -background '#e0e0e0' "$scratch/Twill.LMW.png" "$scratch/cloth.wif.png" -gravity center +append \
    "$scratch/thumbnails.png"

echo "== the installed program opens a draft"
program=/usr/bin/loomwright
source "$root/tests/e2e/common.bash"
e2e_start_display
trap 'e2e_stop; remove_package' EXIT
file="$scratch/Twill draft.LMW"
cp "$root/fuzz/corpus/pattern_file/full.lmw" "$file"
shot() {  # png command...
    local png=$1; shift
    (cd "$scratch" && exec "$@") &
    program_pid=$!
    local frame=""
    for _ in $(seq 100); do
        frame=$(xdotool search --onlyvisible --name '^Loomwright' 2>/dev/null | head -n1) && [ -n "$frame" ] && break
        sleep 0.1
    done
    [ -n "$frame" ] || fail "no frame window for $*"
    sleep 1.5
    e2e_screenshot "$png"
    kill "$program_pid"; wait "$program_pid" 2>/dev/null || true
    program_pid=""
}
# As the file manager starts it: the Exec line with %F replaced by the file.
read -r -a exec_line <<< "$(sed -n 's/^Exec=//p' "$desktop")"
[ "${exec_line[-1]}" = "%F" ] || fail "the Exec line does not end in %F"
[ "$(command -v "${exec_line[0]}")" = /usr/bin/loomwright ] || fail "the Exec line does not start /usr/bin/loomwright"
shot "$scratch/installed.png" "${exec_line[@]:0:${#exec_line[@]}-1}" "$file"
shot "$scratch/build.png" "$build/loomwright" "$file"
shot "$scratch/plain.png" /usr/bin/loomwright
differ() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" != 0 ]; }
differ "$scratch/installed.png" "$scratch/build.png" && fail "the installed program shows the draft otherwise than the build's"
differ "$scratch/installed.png" "$scratch/plain.png" || fail "the installed program showed no draft from the file"
echo "the installed program shows the draft as the build's does"
e2e_stop; trap - EXIT

echo "== remove"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq loomwright >/dev/null
status=$(dpkg-query -W -f='${Status}' loomwright 2>/dev/null || true)
case "$status" in install*) fail "the package is still installed ($status)" ;; esac
left=0
while read -r path; do
    if [ -f "$path" ] || [ -L "$path" ]; then echo "left behind: $path"; left=1; fi
done < "$scratch/files"
[ "$left" -eq 0 ] || fail "files of the package are left"
echo "package check passed"
