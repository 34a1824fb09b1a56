#!/usr/bin/env bash
# Every dialog of the program on a fresh Xvfb server, each screenshot checked for legible text.
# Usage: run_dialogs_smoke.sh DIALOGS_SMOKE_BINARY TOOLS_DIR OUTPUT_DIR   (exit 77: skipped)
set -u
program="$1"
tools="$2"
out="$3"
source "$(dirname "$0")/xvfb_session.sh"
start_xvfb "$tools" 1300
mkdir -p "$out"
HOME="$work" XDG_RUNTIME_DIR="$work" DISPLAY="$display" "$program" "$tools" "$out" >"$out/dialogs_stdout.txt" 2>&1
status=$?
grep -E "Failure|unreadable|over the frame|PASSED|FAILED" "$out/dialogs_stdout.txt"
exit $status
