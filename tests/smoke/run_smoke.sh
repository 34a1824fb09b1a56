#!/usr/bin/env bash
# Runs TAVENO on a fresh Xvfb server, takes a screenshot and checks it.
# Usage: run_smoke.sh TAVENO_BINARY OUTPUT_DIR   (exit 77: skipped, no Xvfb)
set -u
taveno="$1"
out="$2"
tools="$(dirname "$taveno")/tests/smoke"
source "$(dirname "$0")/xvfb_session.sh"
start_xvfb "$tools" 100
mkdir -p "$out"

# The program runs from a directory of its own, so its settings file is new (a first run).
cp "$taveno" "$work/taveno"
HOME="$work" XDG_RUNTIME_DIR="$work" DISPLAY="$display" "$work/taveno" >"$out/stdout.txt" 2>"$out/stderr.txt" &
app=$!
sleep 3
shoot_and_check "$tools" "$out/main_window.png" check_shot TAVENO "$out/stderr.txt"
