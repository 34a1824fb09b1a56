#!/usr/bin/env bash
# Prints the Voyager frame to the PDF queue on a fresh Xvfb server with the mouse: dialog 2000
# (screenshot checked: the queue list), OK; dialog 2100 (screenshot), Print; then the PDF file.
# Usage: run_print_smoke.sh SHOWCASE_BINARY TOOLS_DIR OUTPUT_DIR   (exit 77: skipped)
set -u
showcase="$1"
tools="$2"
out="$3"
source "$(dirname "$0")/xvfb_session.sh"
require_xdotool
start_xvfb "$tools" 900
mkdir -p "$out" "$work/pdf"

# Only the PDF queue: no CUPS server is reachable on this socket.
HOME="$work" XDG_RUNTIME_DIR="$work" DISPLAY="$display" PLATFORM_PDF_DIR="$work/pdf" CUPS_SERVER="$work/no-cups.sock" \
  "$showcase" >"$out/print_stdout.txt" 2>"$out/print_stderr.txt" &
app=$!
sleep 2
shoot_and_check "$tools" "$out/print_options.png" check_print_shot "the print showcase" "$out/print_stderr.txt" || exit 1
# OK of dialog 2000: units (10, 10) 38 x 13 in the frame at (15, 72): its centre at (65, 105).
x mousemove 65 $((768 - 105)) click 1
sleep 1
DISPLAY="$display" "$tools/xshot" "$out/print_dialog.png" || { echo "no screenshot"; exit 1; }
# Print of dialog 2100: units (11, 10) 38 x 13 in the frame at (36, 108): its centre at (88, 141).
x mousemove 88 $((768 - 141)) click 1
# The page is drawn on the print thread at idle priority: a busy machine may take seconds.
for _ in $(seq 300); do
  ls "$work"/pdf/*.pdf >/dev/null 2>&1 && break
  sleep 0.1
done
ls "$work"/pdf/0001-c4369805.imq.pdf >/dev/null 2>&1 || { echo "no PDF was printed"; cat "$out/print_stderr.txt"; exit 1; }
cp "$work"/pdf/0001-c4369805.imq.pdf "$out/"
echo "the print dialogs answered with the mouse printed the frame"
