#!/usr/bin/env bash
# Shows the dialog showcase on a fresh Xvfb server, takes a screenshot and checks it.
# Usage: run_dialog_smoke.sh SHOWCASE_BINARY TOOLS_DIR OUTPUT_DIR   (exit 77: skipped, no Xvfb)
set -u
showcase="$1"
tools="$2"
out="$3"
source "$(dirname "$0")/xvfb_session.sh"
start_xvfb "$tools" 500
mkdir -p "$out"

HOME="$work" XDG_RUNTIME_DIR="$work" DISPLAY="$display" "$showcase" >"$out/dialog_stdout.txt" 2>"$out/dialog_stderr.txt" &
app=$!
sleep 2
shoot_and_check "$tools" "$out/dialog.png" check_dialog_shot "the showcase" "$out/dialog_stderr.txt"
