#!/usr/bin/env bash
# Runs TAVENO on a fresh Xvfb server as a new user does: the first run's configuration dialog
# (screenshot checked), the directories typed and Continue clicked, then View Port, the frame's
# path typed into the file dialog and Enter (screenshot of the frame checked against the frame's
# pixels, the ".raw" beside it), then F3 twice (screenshot of the notebook's page checked). The
# clicks and keys come through the X server from xdotool.
# Then the image window's commands: Copy To Clipboard by its letter, read back as PNG by another
# client (xclip); the pop-up menu opened by a double click of the right button, Attach a Note
# chosen on it, the box dragged in its two steps (screenshot checked for the lettered box); P and
# Enter select FALSECLR.PAL from the palette directory the first run left blank (the home
# directory), and the window is no longer grey (screenshot checked); a second Copy gives
# another client the picture in the window's colours.
# Usage: run_smoke.sh TAVENO_BINARY OUTPUT_DIR FRAME   (exit 77: skipped, no Xvfb or xdotool)
set -u
taveno="$1"
out="$2"
frame="$3"
tools="$(dirname "$taveno")/tests/smoke"
source "$(dirname "$0")/xvfb_session.sh"
require_xdotool
start_xvfb "$tools" 100
mkdir -p "$out"

# The program runs from a directory of its own, so its settings file is new (a first run).
cp "$taveno" "$work/taveno"
cp "$(dirname "$taveno")/TAVENO.HLP" "$work/"
mkdir -p "$work/work" "$work/elsewhere"
# The user's home directory holds the one palette file, FALSECLR.PAL: the palette directory the
# first run leaves blank is the root of drive C, the home directory. The program runs in another
# directory, which holds another palette file that must not be listed.
cp "$(dirname "$frame")/../palettes/FALSECLR.PAL" "$work/"
cp "$(dirname "$frame")/../palettes/BANDS16.PAL" "$work/elsewhere/"
cd "$work/elsewhere"
start_taveno
cd - >/dev/null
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
# F3 from the main window (a click on its information area gives it the keys) hides the
# notebook, which stands above the main window and so above the image's window; then the
# frame's window is checked against the frame's pixels ("notebook hidden" is checked too).
x mousemove 1000 654 click 1
sleep 1
x key F3
sleep 1
shoot_and_check "$tools" "$out/voyager_frame.png" check_image_shot TAVENO "$out/stderr.txt" "${frame%.*}.raw" || exit 1
if "$tools/check_notebook_shot" "$out/voyager_frame.png" >/dev/null 2>&1; then
  echo "F3 left the notebook showing"
  exit 1
fi
# The second F3 brings the notebook back on top, with the frame's primary page: its thumbnail,
# texts, Finder button and tabs.
x key F3
sleep 2
shoot_and_check "$tools" "$out/notebook.png" check_notebook_shot TAVENO "$out/stderr.txt" || exit 1

# F3 hides the notebook again, so the frame's window lies open under the point (300, 400): a
# click gives it the keys; B copies.
x key F3
sleep 1
command -v xclip >/dev/null || { echo "xclip is not installed: skipped"; exit 77; }
x mousemove 300 400 click 1
sleep 0.5
x key b
sleep 1
DISPLAY="$display" timeout 10 xclip -selection clipboard -t image/png -o >"$out/clipboard.png" || { echo "no PNG on the clipboard"; exit 1; }
"$tools/check_clipboard_png" "$out/clipboard.png" "${frame%.*}.raw" || exit 1

DISPLAY="$display" "$tools/xshot" "$out/before_note.png" || { echo "no screenshot"; exit 1; }

# The pop-up menu at the pointer; its fifth item, Attach a Note, 83 pels below its top edge
# (2 pels of rim, four 18-pel items, half an item).
x mousemove 300 400 click --repeat 2 --delay 80 3
sleep 1
DISPLAY="$display" "$tools/xshot" "$out/popup_menu.png"
x mousemove_relative 30 83 click 1
sleep 1
# The tracking rectangle puts the pointer on its centre: dragged up and left, released; then
# its right and bottom edges (the pointer on that corner) dragged out, released.
x mousedown 1 mousemove_relative -- -120 -60 mouseup 1
sleep 0.5
x mousedown 1 mousemove_relative 60 40 mouseup 1
sleep 1
DISPLAY="$display" "$tools/xshot" "$out/note_attached.png" || { echo "no screenshot"; exit 1; }
kill -0 "$app" 2>/dev/null || { echo "TAVENO ended early:"; cat "$out/stderr.txt"; exit 1; }
"$tools/check_note_shot" "$out/before_note.png" "$out/note_attached.png" || exit 1

# P on the frame's window opens "Palette File Selection" with the palette directory's one file,
# FALSECLR.PAL, selected; Enter presses Select. The window then shows the frame in false colour.
x mousemove 150 450 click 1
sleep 0.5
x key p
sleep 2
DISPLAY="$display" "$tools/xshot" "$out/palette_dialog.png"
x key Return
sleep 2
shoot_and_check "$tools" "$out/voyager_falseclr.png" check_palette_shot TAVENO "$out/stderr.txt" "$out/before_note.png" || exit 1

# B copies again: another client pastes the frame, with its note, in the window's colours.
x key b
sleep 1
DISPLAY="$display" timeout 10 xclip -selection clipboard -t image/png -o >"$out/clipboard_falseclr.png" || { echo "no PNG on the clipboard"; exit 1; }
"$tools/check_clipboard_shot" "$out/clipboard_falseclr.png" "$out/voyager_falseclr.png"
