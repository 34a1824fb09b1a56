#!/usr/bin/env bash
# Runs TAVENO on a fresh Xvfb server as a new user does: the first run's configuration dialog
# (screenshot checked), the directories typed and Continue clicked, then View Port, the frame's
# path typed into the file dialog and Enter (screenshot of the frame checked against the frame's
# pixels, the ".raw" beside it), then F3 twice (screenshot of the notebook's page checked). The
# clicks and keys come through the X server from xdotool.
# Usage: run_smoke.sh TAVENO_BINARY OUTPUT_DIR FRAME   (exit 77: skipped, no Xvfb or xdotool)
set -u
taveno="$1"
out="$2"
frame="$3"
tools="$(dirname "$taveno")/tests/smoke"
source "$(dirname "$0")/xvfb_session.sh"
command -v xdotool >/dev/null || { echo "xdotool is not installed: skipped"; exit 77; }
start_xvfb "$tools" 100
mkdir -p "$out"
x() { DISPLAY="$display" xdotool "$@"; }

# The program runs from a directory of its own, so its settings file is new (a first run).
cp "$taveno" "$work/taveno"
mkdir -p "$work/work"
HOME="$work" XDG_RUNTIME_DIR="$work" DISPLAY="$display" "$work/taveno" >"$out/stdout.txt" 2>"$out/stderr.txt" &
app=$!
sleep 3
shoot_and_check "$tools" "$out/main_window.png" check_shot TAVENO "$out/stderr.txt" || exit 1

# The dialog is centred: its temporary work field at (625, 346), Continue at (376, 541).
x mousemove 625 346 click 1
x type --delay 20 "$work/work"
x mousemove 376 541 click 1
sleep 1
# View Port on the menu bar; the file dialog opens with its name field focused and selected.
x mousemove 47 35 click 1
sleep 1
x type --delay 20 "$frame"
x key Return
sleep 3
shoot_and_check "$tools" "$out/voyager_frame.png" check_image_shot TAVENO "$out/stderr.txt" "${frame%.*}.raw" || exit 1

# F3 from the main window (a click on its information area gives it the keys): the first press
# hides the notebook, part of which shows below the main window; the second brings it back on
# top, with the frame's primary page: its thumbnail, texts, Finder button and tabs.
x mousemove 1000 654 click 1
sleep 1
x key F3
sleep 1
DISPLAY="$display" "$tools/xshot" "$out/notebook_hidden.png" || { echo "no screenshot"; exit 1; }
if "$tools/check_notebook_shot" "$out/notebook_hidden.png" >/dev/null 2>&1; then
  echo "the first F3 left the notebook showing"
  exit 1
fi
x key F3
sleep 2
shoot_and_check "$tools" "$out/notebook.png" check_notebook_shot TAVENO "$out/stderr.txt"
