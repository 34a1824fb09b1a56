#!/usr/bin/env bash
# On a 1920 x 1080 X screen the desktop takes 1280 x 1024, so the whole 800 x 800 Voyager frame
# shows in its window: TAVENO starts on a fresh Xvfb server, the first run's configuration
# dialog is filled by typing alone (its first field has the focus), View Port opens the frame,
# and the screenshot is checked for the whole picture.
# Usage: run_desktop_size_smoke.sh TAVENO_BINARY OUTPUT_DIR FRAME   (exit 77: skipped)
set -u
taveno="$1"
out="$2"
frame="$3"
tools="$(dirname "$taveno")/tests/smoke"
source "$(dirname "$0")/xvfb_session.sh"
require_xdotool
start_xvfb "$tools" 900 1920x1080x24
mkdir -p "$out"

cp "$taveno" "$work/taveno"
cp "$(dirname "$taveno")/TAVENO.HLP" "$work/"
mkdir -p "$work/work"
start_taveno size
sleep 3
# The four directories, field by field, then Enter for Continue.
for field in "$work" "$work/work" "$work" "$work"; do
  x type --delay 20 "$field"
  x key Tab
done
x key Return
sleep 1
x mousemove 47 35 click 1
sleep 1
x type --delay 20 "$frame"
x key Return
sleep 3
# F3 from the main window (a click on its information area, at the bottom of the 1280 x 1024
# desktop's main window) hides the notebook, which stands above the image's window.
x mousemove 1150 912 click 1
sleep 1
x key F3
sleep 1
shoot_and_check "$tools" "$out/voyager_frame_1920x1080.png" check_image_shot TAVENO "$out/size_stderr.txt" "${frame%.*}.raw" 800x800
