#!/usr/bin/env bash
# The editor in a real X server, used with the keyboard as a person would:
# type a line into the point spin buttons, Add it, save it with Save As
# through the real file dialog, then check the saved bytes and that the
# preview pane on screen shows the reference axes' colours. Then open an
# example, add a line, open a text file by mistake (an error box, and the
# object is still there), take the Add back with Ctrl+Z, save with Ctrl+S
# and exit without being asked anything.
#   editor_smoke.sh <praxolin> <window_colours> <praxolin.dat> <cube.lnz>
set -euo pipefail
editor=$1 colours=$2 axes=$3 example=$4

if [[ "${SMOKE_IN_XVFB:-}" != 1 ]]; then
  exec env SMOKE_IN_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
export QT_QPA_PLATFORM=xcb
# In a sanitizer build, leaks of the system's own desktop libraries are not
# the editor's; its own are checked by the in-process tests.
export LSAN_OPTIONS="suppressions=$(dirname "$(realpath "$0")")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

work=$(mktemp -d)
# Profiles go to this run's own configuration folder, not the real one, and
# recovery copies of unsaved work to its own state folder.
export XDG_CONFIG_HOME="$work/config"
export XDG_STATE_HOME="$work/state"
pid=
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp "$axes" "$work/praxolin.dat"
cp "$example" "$work/cube.lnz"
printf 'notes\n' >"$work/notes.txt"
cd "$work"

fail() {
  echo "smoke test: $*" >&2
  exit 1
}

find_window() {
  timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}

# Ends the editor with File > Exit, which must not ask anything.
exit_without_question() {
  xdotool windowfocus --sync "$window"
  xdotool key --delay 200 alt+f x
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "Exit asked a question or did not end the editor"
  wait "$pid" || fail "the editor ended with an error"
  pid=
}

"$editor" &
pid=$!
window=$(find_window '^Wireframe Object Editor - Untitled$') || fail "the editor's window did not appear"
xdotool windowfocus --sync "$window"
sleep 1

# The dialog starts with the focus in its first tab stop, the X rotation
# spin button; then come the Y and Z rotation and the six point spin
# buttons, start x first.
xdotool key --delay 50 Tab Tab Tab
for value in 100 -200 300 400 500 -600; do
  xdotool key --delay 30 ctrl+a
  xdotool type --delay 30 -- "$value"
  xdotool key --delay 30 Tab
done
xdotool key --delay 100 alt+a
sleep 0.5

# File > Save As..., through the real file dialog.
xdotool key --delay 200 alt+f a
dialog=$(find_window '^Save As$') || fail "the Save As dialog did not appear"
xdotool windowfocus --sync "$dialog"
sleep 0.5
xdotool key --delay 30 ctrl+a
xdotool type --delay 20 "$work/smoke.lnz"
xdotool key --delay 100 Return
box=$(find_window '^Quolvane Object Editor$') || fail "no confirmation box after saving"
xdotool windowfocus --sync "$box"
xdotool key --delay 100 Return
sleep 0.5

expected=$(printf '00_0000_0000_0000_00_00_00_00_0_N_\r\n+00100 -00200 +00300 +00400 +00500 -00600_\r\n')
[[ -f smoke.lnz ]] || fail "no file was saved"
[[ "$(cat smoke.lnz)" == "$expected" ]] || fail "saved bytes differ: $(od -c smoke.lnz | head -5)"

# The preview pane fills the right half of the dialog above the list; the
# colour labels are all in the left half.
counts=$("$colours" "$window" 50 5 100 60 FF00FF 00FFFF FFFF00 000000) || fail "cannot grab the window"
read -r -d '' pink cyan yellow black <<<"$counts" || true
echo "pane pixels: pink $pink cyan $cyan yellow $yellow black $black"
((pink > 20 && cyan > 20 && yellow > 5)) || fail "the axes' colours are not on screen"
((black > 10000)) || fail "the pane's black background is not on screen"

exit_without_question

"$editor" cube.lnz &
pid=$!
window=$(find_window '^Wireframe Object Editor - cube\.lnz$') || fail "the editor did not open cube.lnz"
xdotool windowfocus --sync "$window"
sleep 1
xdotool key --delay 100 alt+a
find_window '^Wireframe Object Editor - cube\.lnz\*$' >/dev/null || fail "no mark of unsaved changes after Add"

# File > Open... asks about the change first; No, then the text file.
xdotool key --delay 200 alt+f o
question=$(find_window '^Quolvane Object Editor$') || fail "Open did not ask about the unsaved change"
xdotool windowfocus --sync "$question"
xdotool key --delay 100 alt+n
dialog=$(find_window '^Open$') || fail "the Open dialog did not appear"
xdotool windowfocus --sync "$dialog"
sleep 0.5
xdotool key --delay 30 ctrl+a
xdotool type --delay 20 "$work/notes.txt"
xdotool key --delay 100 Return
box=$(find_window '^Quolvane Object Editor$') || fail "no error box after opening a text file"
xdotool windowfocus --sync "$box"
xdotool key --delay 100 Return
sleep 0.5
# The object, its name and its change are all still there.
find_window '^Wireframe Object Editor - cube\.lnz\*$' >/dev/null || fail "the failed Open lost the object"

xdotool windowfocus --sync "$window"
xdotool key --delay 200 ctrl+z
find_window '^Wireframe Object Editor - cube\.lnz$' >/dev/null || fail "Ctrl+Z did not take the Add back"
xdotool key --delay 200 ctrl+s
box=$(find_window '^Quolvane Object Editor$') || fail "no confirmation box after Ctrl+S"
xdotool windowfocus --sync "$box"
xdotool key --delay 100 Return
sleep 0.5
cmp -s cube.lnz "$example" || fail "cube.lnz differs from the example after undo and save: $(od -c cube.lnz | head -3)"
exit_without_question
echo "smoke test passed"
