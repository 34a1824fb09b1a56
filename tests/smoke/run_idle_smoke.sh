#!/usr/bin/env bash
# Sixteen windows of the labelled Voyager frame opened through View Port on a fresh Xvfb server,
# then ten seconds with nothing happening: no thread of the program may wake (its threads'
# context switches and processor ticks, from /proc, unchanged). Then Exit is clicked, which must
# still end the program: the sleeping threads wake for it.
# Usage: run_idle_smoke.sh TAVENO_BINARY OUTPUT_DIR FRAME   (exit 77: skipped, no Xvfb or xdotool)
set -u
taveno="$1"
out="$2"
frame="$3"
tools="$(dirname "$taveno")/tests/smoke"
source "$(dirname "$0")/xvfb_session.sh"
require_xdotool
start_xvfb "$tools" 160
mkdir -p "$out"

cp "$taveno" "$work/taveno"
cp "$(dirname "$taveno")/TAVENO.HLP" "$work/"
mkdir -p "$work/work"
start_taveno idle
sleep 3
# The first run's dialog: the temporary work field, then Continue.
x mousemove 625 346 click 1
x type --delay 10 "$work/work"
x mousemove 376 541 click 1
sleep 1
for i in $(seq 1 16); do
  x mousemove 47 35 click 1
  sleep 0.7
  x type --delay 5 "$frame"
  x key Return
  sleep 1.2
done
sleep 2
kill -0 "$app" 2>/dev/null || { echo "the program ended early:"; cat "$out/idle_stderr.txt"; exit 1; }
threads=$(ls /proc/$app/task | wc -l)
# Per thread: voluntary and involuntary context switches, user and system ticks.
snapshot() {
  for t in /proc/$app/task/*; do
    echo "$(basename "$t") $(awk '/^voluntary_ctxt_switches|^nonvoluntary_ctxt_switches/ {printf "%s ", $2}' "$t/status")$(awk '{print $14 + $15}' "$t/stat")"
  done
}
snapshot >"$out/idle_before.txt"
sleep 10
snapshot >"$out/idle_after.txt"
woken=$(join "$out/idle_before.txt" "$out/idle_after.txt" |
        awk '$2 != $5 || $3 != $6 || $4 != $7 {print $1}')
echo "$threads threads; woken in 10 s: ${woken:-none}"
DISPLAY="$display" "$tools/xshot" "$out/idle_windows.png" >/dev/null 2>&1
x mousemove 444 35 click 1  # Exit
for i in $(seq 1 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app" 2>/dev/null; then echo "Exit did not end the program"; kill "$app"; exit 1; fi
[ "$threads" -ge 20 ] || { echo "fewer threads than sixteen windows need: $threads"; exit 1; }
[ -z "$woken" ] || exit 1
