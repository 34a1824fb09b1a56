#!/usr/bin/env bash
# Runs TAVENO on a fresh Xvfb server, takes a screenshot and checks it.
# Usage: run_smoke.sh TAVENO_BINARY OUTPUT_DIR   (exit 77: skipped, no Xvfb)
set -u
taveno="$1"
out="$2"
tools="$(dirname "$taveno")/tests/smoke"
command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
mkdir -p "$out"
work="$(mktemp -d)"
trap 'kill $app $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

display=":$(( (RANDOM % 400) + 100 ))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do
  DISPLAY="$display" "$tools/xshot" "$work/probe.png" 2>/dev/null && break
  sleep 0.1
done

# The program runs from a directory of its own, so its settings file is new (a first run).
cp "$taveno" "$work/taveno"
HOME="$work" XDG_RUNTIME_DIR="$work" DISPLAY="$display" "$work/taveno" >"$out/stdout.txt" 2>"$out/stderr.txt" &
app=$!
sleep 3
DISPLAY="$display" "$tools/xshot" "$out/main_window.png" || { echo "no screenshot"; exit 1; }
kill -0 "$app" 2>/dev/null || { echo "TAVENO ended early:"; cat "$out/stderr.txt"; exit 1; }
"$tools/check_shot" "$out/main_window.png"
