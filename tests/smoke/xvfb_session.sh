# What the smoke scripts share: a fresh Xvfb server on a display of its own and a scratch
# directory, both gone when the script ends, and the screenshot taken and checked while the
# program under test still runs. Sourced; the script sets `app` to the program's process id.
app=""

# start_xvfb TOOLS_DIR [SCREEN]: skips the test (exit 77) where Xvfb is missing; sets `work`,
# `display` and `xvfb`. The server picks a free display itself (-displayfd), so smoke tests run
# at once, by this checkout or another, never meet. SCREEN is Xvfb's screen size (1024x768x24
# when not given).
start_xvfb() {
  local tools="$1" screen="${2:-1024x768x24}"
  command -v Xvfb >/dev/null || { echo "Xvfb is not installed: skipped"; exit 77; }
  work="$(mktemp -d)"
  trap 'kill $app $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  # The server writes its display number once it is ready for clients.
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  display=":$(head -n1 "$work/display")"
  [ "$display" != ":" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
  for _ in $(seq 50); do
    DISPLAY="$display" "$tools/xshot" "$work/probe.png" 2>/dev/null && break
    sleep 0.1
  done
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
