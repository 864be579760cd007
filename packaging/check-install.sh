#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary root, checks the files and validates them, then builds
# the Debian package and checks it with lintian. Usage: check-install.sh BUILD_DIR
set -euo pipefail
build="$1"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage/root" cmake --install "$build" --prefix /usr >/dev/null
root="$stage/root/usr"
id=org.lernomorse.LernoMorse
expected=(
  bin/lerno-morse
  share/lerno-morse/help.htm share/lerno-morse/P0 share/lerno-morse/P9
  share/applications/$id.desktop
  share/icons/hicolor/scalable/apps/$id.svg
  share/icons/hicolor/16x16/apps/$id.png share/icons/hicolor/256x256/apps/$id.png
  share/metainfo/$id.metainfo.xml
  share/man/man1/lerno-morse.1.gz
  share/doc/lerno-morse/copyright share/doc/lerno-morse/changelog.Debian.gz
)
for f in "${expected[@]}"; do
  [ -f "$root/$f" ] || { echo "missing after install: $f"; exit 1; }
done
[ "$(ls "$root/share/lerno-morse" | wc -l)" -eq 11 ] || { echo "share/lerno-morse should hold P0..P9 and help.htm"; exit 1; }

# Icons are square, in every size the desktop looks for.
for png in "$root"/share/icons/hicolor/*x*/apps/$id.png; do
  size="$(basename "$(dirname "$(dirname "$png")")")"
  file "$png" | grep -q "${size/x/ x }," || { echo "icon $png is not $size"; exit 1; }
done
[ "$(ls -d "$root"/share/icons/hicolor/*x* | wc -l)" -eq 8 ] || { echo "icons: 16 to 256 pixels expected"; exit 1; }

# The options that open no window answer without a display.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/lerno-morse" --version | grep -q '^lerno-morse '
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/lerno-morse" --help | grep -q -- '--working-folder'
# "--help" and the manual page are written from one table of options: both must give every
# option with the same words, ranges and defaults.
help_options() {
  sed -n '/^Options:/,/^$/p' | sed '1d;$d' |
    awk '/^  -/{if (e) print e; e=$0; next} {e=e" "$0} END{print e}'
}
man_options() {
  sed -n '/^\.SH OPTIONS/,/^\.SH /p' | sed '1d;$d' | sed -E 's/\\-/-/g; s/\\e/\\/g' |
    awk '/^\.TP/{if (e) print e; e=""; next} /^\.BI? /{sub(/^\.BI? /, ""); gsub(/"/, ""); e=$0; next} {e=e" "$0} END{print e}'
}
normal() { tr 'A-Z' 'a-z' | sed -E 's/ +/ /g; s/^ //; s/\.$//'; }
help_list="$("$root/bin/lerno-morse" --help | help_options | normal)"
man_list="$(zcat "$root/share/man/man1/lerno-morse.1.gz" | man_options | normal)"
[ "$(wc -l <<<"$help_list")" -gt 10 ] || { echo "--help lists too few options"; exit 1; }
diff <(echo "$help_list") <(echo "$man_list") || { echo "--help and the man page differ"; exit 1; }
man_text="$(zcat "$root/share/man/man1/lerno-morse.1.gz")"
for file in lerno-conditions.ini lerno-record.sqlite; do
  grep -q "$file" <<<"$man_text" || { echo "man page lacks $file"; exit 1; }
done

# Validators: hints are allowed, anything stronger fails.
out="$(desktop-file-validate "$root/share/applications/$id.desktop")"
if grep -v ': hint: ' <<<"$out" | grep -q .; then echo "$out"; exit 1; fi
appstreamcli validate --no-net --strict "$root/share/metainfo/$id.metainfo.xml"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$stage/deb" >/dev/null
deb="$(ls "$stage"/deb/lerno-morse_*.deb)"
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libqt6widgets6 libportaudio2 libc6; do
  grep -q "$library" <<<"$depends" || { echo "Depends lacks $library: $depends"; exit 1; }
done
lintian --fail-on error,warning "$deb" 2> >(grep -v 'root privileges' >&2)
echo "installed files, validators and lintian: all passed"
