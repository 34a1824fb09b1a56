#!/usr/bin/env bash
# A filter under Xvfb, as a user applies one with the mouse: the first run's configuration, View
# Port on the Voyager frame, the pop-up menu on a right double click, "Select Digital Filter",
# and Apply on the dialog (its saved choices: Sobel on the entire image). The screenshots before
# and after are checked: the edges show white over the picture.
# Usage: run_filter_smoke.sh TAVENO_BINARY OUTPUT_DIR FRAME   (exit 77: skipped, no Xvfb or xdotool)
set -u
taveno="$1"
out="$2"
frame="$3"
tools="$(dirname "$taveno")/tests/smoke"
source "$(dirname "$0")/xvfb_session.sh"
require_xdotool
start_xvfb "$tools" 500
mkdir -p "$out"

cp "$taveno" "$work/taveno"
mkdir -p "$work/work"
start_taveno filter
sleep 3
# The first run's configuration dialog: the temporary work directory, Continue.
x mousemove 625 346 click 1
x type --delay 20 "$work/work"
x mousemove 376 541 click 1
sleep 1
x mousemove 47 35 click 1
sleep 1
x type --delay 20 "$frame"
x key Return
sleep 3
x mousemove 300 400 click 1
sleep 0.5
DISPLAY="$display" "$tools/xshot" "$out/before_filter.png" || { echo "no screenshot"; exit 1; }

# The pop-up menu at the pointer; its third item, Select Digital Filter, 47 pels below its top
# edge (2 pels of rim, two 18-pel items, half an item).
x mousemove 300 400 click --repeat 2 --delay 80 3
sleep 1
x mousemove_relative 30 47 click 1
sleep 1
DISPLAY="$display" "$tools/xshot" "$out/filter_dialog.png" || { echo "no screenshot"; exit 1; }
# The dialog's lower-left corner is at (5, 224) from the screen's bottom on a 768-line screen;
# Apply is 52 pels right of and 14 above it, 70 x 26 pels: its centre is at (92, 768 - 251).
x mousemove 92 517 click 1
sleep 2
x mousemove 1000 700
sleep 0.5
DISPLAY="$display" "$tools/xshot" "$out/after_filter.png" || { echo "no screenshot"; exit 1; }
kill -0 "$app" 2>/dev/null || { echo "TAVENO ended early:"; cat "$out/filter_stderr.txt"; exit 1; }
"$tools/check_filter_shot" "$out/before_filter.png" "$out/after_filter.png"
