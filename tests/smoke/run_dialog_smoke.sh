#!/usr/bin/env bash
# Shows the dialog showcase on a fresh Xvfb server, takes a screenshot and checks it.
# Usage: run_dialog_smoke.sh SHOWCASE_BINARY TOOLS_DIR OUTPUT_DIR   (exit 77: skipped, no Xvfb)
set -u
showcase="$1"
tools="$2"
out="$3"
command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
mkdir -p "$out"
work="$(mktemp -d)"
trap 'kill $app $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

display=":$(( (RANDOM % 400) + 500 ))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 50); do
  DISPLAY="$display" "$tools/xshot" "$work/probe.png" 2>/dev/null && break
  sleep 0.1
done

HOME="$work" XDG_RUNTIME_DIR="$work" DISPLAY="$display" "$showcase" >"$out/dialog_stdout.txt" 2>"$out/dialog_stderr.txt" &
app=$!
sleep 2
DISPLAY="$display" "$tools/xshot" "$out/dialog.png" || { echo "no screenshot"; exit 1; }
kill -0 "$app" 2>/dev/null || { echo "the showcase ended early:"; cat "$out/dialog_stderr.txt"; exit 1; }
"$tools/check_dialog_shot" "$out/dialog.png"
