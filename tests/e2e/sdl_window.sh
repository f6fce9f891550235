#!/usr/bin/env bash
# Runs the program in its SDL window on a virtual X display (Xvfb) and drives it with xdotool: a key
# leaves the title, PrtSc takes a screenshot, Up and Enter choose "Programm beenden" (the main
# menu's last field), j confirms. The program must end with status 0 and leave orbita_000.png,
# 720 x 400, in its current directory.
set -uo pipefail
program=$(realpath "$1")

for tool in Xvfb xdotool file; do
    command -v "$tool" >/dev/null || { echo "sdl_window: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
orbita_pid=""
cleanup() {
    [ -n "$orbita_pid" ] && kill "$orbita_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses; Xvfb leaves if it is taken after all, and the next one is tried.
display=""
for number in $(seq 91 140); do
    [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
    Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        DISPLAY=":$number" xdotool getdisplaygeometry >/dev/null 2>&1 && { display=":$number"; break; }
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$display" ] && break
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
done
[ -n "$display" ] || { echo "sdl_window: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY="$display"

mkdir "$work/cwd"
(cd "$work/cwd" && exec env ORBITA_DISPLAY=sdl timeout 60 "$program" >"$work/stdout" 2>"$work/stderr") &
orbita_pid=$!

window=""
for _ in $(seq 200); do
    window=$(xdotool search --name '^Orbita$' 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    kill -0 "$orbita_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$window" ] || { echo "sdl_window: no window named Orbita appeared"; cat "$work/stderr"; exit 1; }
# Without a window manager there is nothing to activate a window; focusing it is enough.
timeout 10 xdotool windowfocus --sync "$window" || { echo "sdl_window: cannot focus the window"; exit 1; }

# Pauses let each screen finish its opening effect before the next key.
send() {
    sleep 0.7
    xdotool key "$1"
}
send x
send Print
send Up
send Return
send j

wait "$orbita_pid"
status=$?
orbita_pid=""
failed=0
if [ "$status" -ne 0 ]; then
    echo "sdl_window: exit status $status, expected 0"
    cat "$work/stderr"
    failed=1
fi
shot="$work/cwd/orbita_000.png"
if [ ! -f "$shot" ]; then
    echo "sdl_window: PrtSc left no orbita_000.png"
    ls -l "$work/cwd"
    failed=1
elif ! file "$shot" | grep -q 'PNG image data, 720 x 400'; then
    echo "sdl_window: the screenshot is not a 720 x 400 PNG: $(file "$shot")"
    failed=1
fi
exit "$failed"
