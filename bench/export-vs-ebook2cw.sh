#!/usr/bin/env bash
# Side by side on one book: our export against ebook2cw (Debian package ebook2cw), both at
# 20 words per minute and 600 Hz, MP3 at 16 kbit/s mono (ebook2cw's default bit rate);
# then our WAV export with the band conditions off and all on, and peak memory for a book
# ten times longer (streaming: it should not grow).
#   bench/export-vs-ebook2cw.sh [build-folder] [book-kilobytes]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
kilobytes=${2:-20}
program=$build/lerno-morse
command -v ebook2cw >/dev/null || { echo "ebook2cw is not installed (scripts/install-deps)"; exit 1; }
[ -x "$program" ] || { echo "build $program first"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The book: the practice pages over and over, plain ASCII.
while [ "$(stat -c %s "$work/book.txt" 2>/dev/null || echo 0)" -lt $((kilobytes * 1024)) ]; do
  cat "$here"/data/P[0-9] | tr -d '\r' >>"$work/book.txt"
done
head -c $((kilobytes * 1024)) "$work/book.txt" >"$work/b" && mv "$work/b" "$work/book.txt"
for i in $(seq 10); do cat "$work/book.txt"; done >"$work/book10.txt"

# run NAME COMMAND...: wall and CPU seconds, peak memory.
run() {
  local name=$1
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/$name.time" "$@" >"$work/$name.log" 2>&1
  read -r wall user sys rss <"$work/$name.time"
  cpu=$(echo "$user + $sys" | bc)
}
seconds_of_wav() { echo "($(stat -c %s "$1") - 44) / 24000" | bc -l; }
row() { # name audio-seconds file
  printf "%-22s %9.1f s  %7.2f s  %7.2f s  %8.0fx  %8.0fx  %10d  %7d\n" "$1" "$2" "$wall" "$cpu" \
    "$(echo "$2 / $wall" | bc -l)" "$(echo "$2 / $cpu" | bc -l)" "$(stat -c %s "$3")" "$rss"
}

echo "book: $(stat -c %s "$work/book.txt") bytes; $(nproc) cores, shared"
printf "%-22s %11s  %9s  %9s  %9s  %9s  %10s  %7s\n" run audio wall cpu "x wall" "x cpu" bytes "peak KB"

run ours_wav_off "$program" --export "$work/book.txt" --output "$work/off.wav" --wpm 20 --pitch 600
audio=$(seconds_of_wav "$work/off.wav")
row "ours WAV, all off" "$audio" "$work/off.wav"

run ours_mp3 "$program" --export "$work/book.txt" --output "$work/ours.mp3" --wpm 20 --pitch 600
row "ours MP3 16 kbit/s" "$audio" "$work/ours.mp3"

mkdir "$work/eb"
cd "$work/eb"
run ebook2cw ebook2cw -w 20 -f 600 -b 16 -o eb "$work/book.txt"
cd - >/dev/null
ebaudio=$(grep -o 'total time: [0-9:]*' "$work/ebook2cw.log" | tail -1 | awk -F'[ :]' '{ n = NF; s = 0; for (i = 3; i <= n; i++) s = s * 60 + $i; print s }')
ebfile=$(ls "$work"/eb/*.mp3 | head -1)
[ "$(ls "$work"/eb/*.mp3 | wc -l)" -eq 1 ] || echo "(ebook2cw wrote $(ls "$work"/eb/*.mp3 | wc -l) files; sizes summed)"
ebbytes=$(cat "$work"/eb/*.mp3 | wc -c)
printf "%-22s %9.1f s  %7.2f s  %7.2f s  %8.0fx  %8.0fx  %10d  %7d\n" "ebook2cw MP3 16 kbit/s" "$ebaudio" "$wall" "$cpu" \
  "$(echo "$ebaudio / $wall" | bc -l)" "$(echo "$ebaudio / $cpu" | bc -l)" "$ebbytes" "$rss"

run ours_wav_on "$program" --export "$work/book.txt" --output "$work/on.wav" --wpm 20 --pitch 600 \
  --snr 5 --qsb 12,8 --qrm 250,25,-6 --filter 500
row "ours WAV, all on" "$audio" "$work/on.wav"
rm -f "$work"/*.wav "$work"/ours.mp3

run ours_mp3_10 "$program" --export "$work/book10.txt" --output "$work/ours10.mp3" --wpm 20 --pitch 600
row "ours MP3, book x10" "$(echo "$audio * 10" | bc -l)" "$work/ours10.mp3"
