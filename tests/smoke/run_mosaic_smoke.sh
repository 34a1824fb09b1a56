#!/usr/bin/env bash
# Runs a mosaic of six frames on a fresh Xvfb server as a user does: the first run's
# configuration dialog completed, Mosaic on the menu bar, 3 x 2 typed into the dialog, Continue,
# the frames' directory typed into the file dialog, six frames clicked in its list and OK; the
# screenshot of the filled grid is checked. Clicks and keys come through the X server from
# xdotool; the positions are those the 1024 x 768 desktop lays the windows out at.
# Usage: run_mosaic_smoke.sh TAVENO_BINARY OUTPUT_DIR FRAME   (exit 77: skipped)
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
mkdir -p "$work/work" "$work/frames"
for k in 1 2 3 4 5 6; do cp "$frame" "$work/frames/frame$k.imq"; done
start_taveno mosaic
sleep 3
# The first run's dialog: the temporary work directory, then Continue.
x mousemove 625 346 click 1
x type --delay 20 "$work/work"
x mousemove 376 541 click 1
sleep 1
# Mosaic on the menu bar; the dialog sits at the left, its frame-count fields one above the other.
x mousemove 120 35 click 1
sleep 1
x mousemove 56 320 click 1
x key BackSpace Delete
x type 3
x mousemove 56 362 click 1
x key BackSpace Delete
x type 2
x mousemove 56 577 click 1
sleep 1
# The file dialog: into the frames' directory, the six frames clicked in the list, OK.
x type --delay 20 "$work/frames"
x key Return
sleep 1
for y in 299 315 331 347 363 379; do x mousemove 406 $y click 1; done
x mousemove 596 481 click 1
sleep 6
shoot_and_check "$tools" "$out/mosaic.png" check_mosaic_shot TAVENO "$out/mosaic_stderr.txt"
