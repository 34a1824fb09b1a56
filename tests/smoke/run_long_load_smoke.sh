#!/usr/bin/env bash
# The program ended while a long load runs, on a fresh Xvfb server as a user does it: View Port
# on a PNG whose load takes many seconds (make_long_load_png.py), then, once the program has the
# file open, Exit from the menu bar; in a second run Alt+F4, the program window's Close. With the
# workers' bound at 300 ms, each run must end within 1.5 s with exit code 0 and leave no work file
# (a load that went on would pass Exit's bound and end with 1, or hold Close for the 2 s the
# program gives its workers).
# Usage: run_long_load_smoke.sh TAVENO_BINARY OUTPUT_DIR   (exit 77: skipped, no Xvfb or xdotool)
set -u
taveno="$1"
out="$2"
tools="$(dirname "$taveno")/tests/smoke"
source "$(dirname "$0")/xvfb_session.sh"
require_xdotool
start_xvfb "$tools" 600
mkdir -p "$out"

cp "$taveno" "$work/taveno"
mkdir -p "$work/work"
python3 "$(dirname "$0")/make_long_load_png.py" "$work/long.png" || { echo "no long PNG"; exit 1; }
export PLATFORM_EXIT_WAIT_MS=300

# Whether the program has the file open (the load is under way).
holds_file() {
  local fd
  for fd in /proc/"$app"/fd/*; do
    [ "$(readlink "$fd" 2>/dev/null)" = "$work/long.png" ] && return 0
  done
  return 1
}

failed=0
for ending in exit close; do
  # Each run is a first run: its configuration dialog, the temporary work directory, Continue.
  rm -f "$work/TAVENO.INI"
  start_taveno "long_load_$ending"
  sleep 3
  x mousemove 625 346 click 1
  x type --delay 10 "$work/work"
  x mousemove 376 541 click 1
  sleep 1
  x mousemove 47 35 click 1  # View Port
  sleep 1
  x type --delay 5 "$work/long.png"
  x key Return
  for _ in $(seq 200); do holds_file && break; sleep 0.05; done
  if ! holds_file; then
    DISPLAY="$display" "$tools/xshot" "$out/long_load_${ending}_not_started.png" >/dev/null 2>&1
    echo "$ending: the load did not start"
    cat "$out/long_load_${ending}_stderr.txt"
    exit 1
  fi
  sleep 0.5
  holds_file || { echo "$ending: the load ended by itself"; exit 1; }
  DISPLAY="$display" "$tools/xshot" "$out/long_load_$ending.png" >/dev/null 2>&1
  if [ "$ending" = exit ]; then
    x mousemove 444 35 click 1  # Exit
  else
    x key alt+F4
  fi
  # After Exit the workers have 300 ms; after Close the program gives them 2 s before it ends
  # anyway: a stopped load lets it end well before either.
  for _ in $(seq 30); do kill -0 "$app" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$app" 2>/dev/null; then
    echo "$ending: the program still runs 1.5 s later"
    DISPLAY="$display" "$tools/xshot" "$out/long_load_${ending}_still_running.png" >/dev/null 2>&1
    kill "$app"
    failed=1
    continue
  fi
  wait "$app"
  code=$?
  left=$(find "$work/work" -name tempimag -o -name temptext -o -name 'pngpass*')
  echo "$ending: exit code $code; work files left: ${left:-none}"
  [ "$code" -eq 0 ] && [ -z "$left" ] || failed=1
done
exit $failed
