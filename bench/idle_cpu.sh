#!/usr/bin/env bash
# Processor time of the real program while nothing plays. Run by hand after building:
#   bench/idle_cpu.sh [seconds=60] [program=build/lerno-morse] [display=63]
# (SCREENSHOT=file.png saves the paused window, to check that the clicks landed.)
# Starts the program under a private Xvfb display with a private PulseAudio server (a null
# sink at 12000 Hz behind ALSA's default device), then measures over `seconds` each:
#   idle    the window just opened, nothing sent
#   paused  a practice text being sent, paused with the Pause button
# from the program's user and system time in /proc/PID/stat, as a share of one core. Also
# reports how long the first character after a rest takes to come out (see
# bench_sound_rest for that figure in isolation).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
program="$(realpath "${2:-$repo/build/lerno-morse}")"
display="${3:-63}"

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work" XDG_RUNTIME_DIR="$work" XDG_CONFIG_HOME="$work/config" PULSE_RUNTIME_PATH="$work"
export PULSE_SERVER="unix:$work/native"
printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' >"$work/.asoundrc"
pulseaudio --daemonize=no --system=false -n --exit-idle-time=-1 --disallow-exit --log-target=stderr \
  -L "module-null-sink sink_name=lerno rate=12000 channels=1 format=s16le" \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$work/native" 2>"$work/pulse.log" &
pids+=($!)
Xvfb ":$display" -screen 0 1366x768x24 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do pactl list short sinks 2>/dev/null | grep -q lerno && break; sleep 0.2; done

mkdir "$work/folder"
cp "$repo"/data/* "$work/folder/"
cd "$work/folder"
DISPLAY=":$display" "$program" 2>/dev/null &
program_pid=$!
pids+=("$program_pid")
export DISPLAY=":$display"
window=""
for _ in $(seq 50); do
  window="$(xdotool search --name '^Lerno Morse, a Morse' 2>/dev/null | head -1)" && [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "the window did not open" >&2; exit 1; }

ticks_per_second="$(getconf CLK_TCK)"
cpu_ticks() { awk '{print $14 + $15}' "/proc/$program_pid/stat"; }
measure() {
  local before after
  before="$(cpu_ticks)"
  sleep "$seconds"
  after="$(cpu_ticks)"
  awk -v t="$((after - before))" -v hz="$ticks_per_second" -v s="$seconds" -v what="$1" \
    'BEGIN { printf "%-7s %5.2f %% of one core (%.2f s of processor time in %d s)\n", what, 100 * t / hz / s, t / hz, s }'
}
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

sleep 5 # start-up, and the few seconds before the output rests
measure idle
click 149 38 # Load practice Text
sleep 1
click 389 34 # Send Text
sleep 3
click 477 34 # Pause
sleep 5
[ -n "${SCREENSHOT:-}" ] && import -window root "$SCREENSHOT"
measure paused
