# What the smoke scripts share: a fresh Xvfb server on a display of its own and a scratch
# directory, both gone when the script ends, and the screenshot taken and checked while the
# program under test still runs. Sourced; the script sets `app` to the program's process id.
app=""

# start_xvfb TOOLS_DIR FIRST_DISPLAY [SCREEN]: skips the test (exit 77) where Xvfb is missing;
# sets `work`, `display` and `xvfb`. Xvfb picks a free display itself (-displayfd), so that smoke
# tests run at once, by this build or another, never meet on one display; FIRST_DISPLAY names the
# script's own range in the logs only. SCREEN is Xvfb's screen size (1024x768x24 when not given).
start_xvfb() {
  local tools="$1" screen="${3:-1024x768x24}"
  command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
  work="$(mktemp -d)"
  trap 'kill $app $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
  mkfifo "$work/displayfd"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  local number=""
  read -r -t 30 number <"$work/displayfd" || true
  [ -n "$number" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
  display=":$number"
  # The server is up once a screenshot of it can be taken.
  for _ in $(seq 100); do
    DISPLAY="$display" "$tools/xshot" "$work/probe.png" 2>/dev/null && break
    sleep 0.1
  done
}

# require_xdotool: skips the test (exit 77) where xdotool is missing. x ARGS...: xdotool on the
# session's display.
require_xdotool() { command -v xdotool >/dev/null || { echo "xdotool is not installed: skipped"; exit 77; }; }
x() { DISPLAY="$display" xdotool "$@"; }

# start_taveno NAME: runs $work/taveno as a first-time user whose home is $work, its output in
# $out/NAME_stdout.txt and $out/NAME_stderr.txt (stdout.txt and stderr.txt for an empty NAME);
# sets `app`.
start_taveno() {
  local prefix="${1:+$1_}"
  HOME="$work" XDG_RUNTIME_DIR="$work" DISPLAY="$display" "$work/taveno" >"$out/${prefix}stdout.txt" 2>"$out/${prefix}stderr.txt" &
  app=$!
}

# shoot_and_check TOOLS_DIR SHOT CHECKER WHAT STDERR_FILE [CHECKER ARGUMENTS...]: takes the
# screenshot, fails when the program (WHAT) has ended by then, showing its error output, and runs
# the checker on the shot with the arguments that follow.
shoot_and_check() {
  local tools="$1" shot="$2" checker="$3" what="$4" errors="$5"
  shift 5
  DISPLAY="$display" "$tools/xshot" "$shot" || { echo "no screenshot"; exit 1; }
  kill -0 "$app" 2>/dev/null || { echo "$what ended early:"; cat "$errors"; exit 1; }
  "$tools/$checker" "$shot" "$@"
}
