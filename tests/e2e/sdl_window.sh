#!/usr/bin/env bash
# Runs the program in its SDL window on a private virtual X display (Xvfb) and drives it with
# xdotool: Alt+Enter twice on the title, a key leaves it, the close button asks the quit question
# over the main menu and n takes it back, F11 twice switches the pace, PrtSc takes a screenshot and
# names it in the title, Up chooses the main menu's last field, and the close button clicked twice
# ends the program. Each key is sent only once the window shows the screen
# it belongs to, read back from the window's pixels. The program must end with status 0 and leave
# screenshots/orbita_000.png, 720 x 400, and its 4:3 copy orbita_000_4x3.png, 1440 x 1080, in its
# start directory, and its event log the two paces and the screenshot.
set -uo pipefail
program=$(realpath "$1")
close_window=$(realpath "$2")

for tool in Xvfb xdotool xwd od; do
    command -v "$tool" >/dev/null || { echo "sdl_window: $tool is not installed"; exit 1; }
done

# Every wait below ends at this deadline, so a stuck run fails with a reason instead of timing out.
deadline=$((SECONDS + 90))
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

fail() {
    echo "sdl_window: $1"
    [ -s "$work/stderr" ] && cat "$work/stderr"
    exit 1
}

# The server picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
until [ -s "$work/display" ]; do
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
    [ "$SECONDS" -lt "$deadline" ] || fail "Xvfb did not report its display"
    sleep 0.05
done
export DISPLAY=":$(head -n1 "$work/display")"

mkdir "$work/cwd"
(cd "$work/cwd" && exec env ORBITA_DISPLAY=sdl ORBITA_LOG="$work/events" "$program" >"$work/stdout" 2>"$work/stderr") &
orbita_pid=$!

# The program's window. SDL may replace its first window while it sets up the renderer, so a window
# that is gone before it takes the focus is looked for again.
window=""
find_window() {
    window=""
    until [ -n "$window" ]; do
        kill -0 "$orbita_pid" 2>/dev/null || fail "the program ended before its window appeared"
        [ "$SECONDS" -lt "$deadline" ] || fail "no window of the program took the focus"
        window=$(xdotool search --all --onlyvisible --pid "$orbita_pid" --name '^Orbita' 2>/dev/null | tail -n1)
        # Without a window manager there is nothing to activate a window; focusing it is enough.
        if [ -z "$window" ] || ! timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null; then
            window=""
            sleep 0.05
        fi
    done
}
find_window

# One unsigned number of COUNT bytes (big-endian unless LITTLE is given) at OFFSET of a file.
number_at() {
    local file=$1 offset=$2 count=$3 order=${4:-big} value=0 byte i
    local bytes
    read -r -a bytes <<<"$(od -An -tu1 -v -j "$offset" -N "$count" "$file")"
    [ "${#bytes[@]}" -eq "$count" ] || { echo -1; return; }
    if [ "$order" = little ]; then
        for ((i = count - 1; i >= 0; i--)); do value=$((value * 256 + bytes[i])); done
    else
        for byte in "${bytes[@]}"; do value=$((value * 256 + byte)); done
    fi
    echo "$value"
}

# The colour (RRGGBB) the window shows at the centre of text cell COLUMN, ROW: the 720 x 400 text
# screen is drawn at 4:3, scaled to the window and centred, as the front-end does.
cell_colour() {
    local column=$1 row=$2 shot="$work/window.xwd"
    xwd -silent -id "$window" >"$shot" 2>/dev/null || { echo none; return; }
    local header ncolours width height bits line_bytes byte_order
    header=$(number_at "$shot" 0 4)
    width=$(number_at "$shot" 16 4)
    height=$(number_at "$shot" 20 4)
    byte_order=$(number_at "$shot" 28 4)
    bits=$(number_at "$shot" 44 4)
    line_bytes=$(number_at "$shot" 48 4)
    ncolours=$(number_at "$shot" 76 4)
    [ "$bits" -eq 32 ] || { echo "unsupported"; return; }
    local content_w=$width content_h=$height
    if ((width * 3 > height * 4)); then content_w=$((height * 4 / 3)); else content_h=$((width * 3 / 4)); fi
    local x=$(((width - content_w) / 2 + (column * 9 + 4) * content_w / 720))
    local y=$(((height - content_h) / 2 + (row * 16 + 8) * content_h / 400))
    local pixel
    if [ "$byte_order" -eq 0 ]; then
        pixel=$(number_at "$shot" $((header + ncolours * 12 + y * line_bytes + x * 4)) 4 little)
    else
        pixel=$(number_at "$shot" $((header + ncolours * 12 + y * line_bytes + x * 4)) 4)
    fi
    printf '%06X\n' $((pixel & 0xFFFFFF))
}

# Waits until text cell COLUMN, ROW shows COLOUR: the screen NAME is up and the program waits.
await_screen() {
    local name=$1 column=$2 row=$3 colour=$4 seen=""
    until [ "$seen" = "$colour" ]; do
        kill -0 "$orbita_pid" 2>/dev/null || fail "the program ended while waiting for $name"
        [ "$SECONDS" -lt "$deadline" ] || fail "the window never showed $name (cell $column,$row is $seen, not $colour)"
        seen=$(cell_colour "$column" "$row")
        [ "$seen" = none ] && find_window
        [ "$seen" = "$colour" ] || sleep 0.05
    done
}

# A key for the window that showed the screen, focused again in case it was replaced.
send_key() {
    timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null || find_window
    xdotool key "$1"
}

blue=0000AA
light_grey=AAAAAA
red=AA0000

# The size of the window as the X server has it.
window_size() {
    xwd -silent -id "$window" >"$work/size.xwd" 2>/dev/null || { echo none; return; }
    echo "$(number_at "$work/size.xwd" 16 4)x$(number_at "$work/size.xwd" 20 4)"
}

# Waits until the window has SIZE.
await_size() {
    local size=$1 seen=""
    until [ "$seen" = "$size" ]; do
        [ "$SECONDS" -lt "$deadline" ] || fail "the window is $seen, not $size"
        seen=$(window_size)
        [ "$seen" = "$size" ] || sleep 0.05
    done
}

# The title: a blank cell inside its blue frame.
await_screen "the title" 1 1 "$blue"
# Alt+Enter with no window manager: the window covers the whole display and shows the whole screen,
# and a second Alt+Enter brings back its own size.
windowed_size=$(window_size)
send_key alt+Return
await_size 1024x768
await_screen "the title in full screen" 1 1 "$blue"
send_key alt+Return
await_size "$windowed_size"
await_screen "the title back in the window" 1 1 "$blue"
send_key x
# The main menu, its first line chosen (black on light grey).
await_screen "the main menu" 15 7 "$light_grey"
# The close button: the quit question over the menu, which n takes back.
under_the_box=$(cell_colour 3 11)
"$close_window" "$window" || fail "the close request was not sent"
await_screen "the close button's question" 3 11 "$red"
send_key n
await_screen "the main menu without the question" 3 11 "$under_the_box"
send_key F11
send_key F11
send_key Print
until [ -f "$work/cwd/screenshots/orbita_000_4x3.png" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "PrtSc left no screenshots/orbita_000_4x3.png"
    sleep 0.05
done
title=""
until [[ $title == *"orbita_000.png gespeichert" ]]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the title is '$title', not the screenshot's notice"
    title=$(xdotool getwindowname "$window" 2>/dev/null)
    [[ $title == *"orbita_000.png gespeichert" ]] || sleep 0.05
done
send_key Up
# "Programm beenden" chosen.
await_screen "the last line chosen" 15 17 "$light_grey"
# The close button twice: the question, then the end.
"$close_window" "$window" || fail "the close request was not sent"
await_screen "the question" 3 11 "$red"
"$close_window" "$window" || fail "the second close request was not sent"

while kill -0 "$orbita_pid" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the program did not end after the second close request"
    sleep 0.05
done
wait "$orbita_pid"
status=$?
orbita_pid=""
failed=0
if [ "$status" -ne 0 ]; then
    echo "sdl_window: exit status $status, expected 0"
    cat "$work/stderr"
    failed=1
fi
# The PNG header: the signature, then the IHDR chunk with width and height.
check_png() {
    local shot=$1 width=$2 height=$3 signature shot_width shot_height
    signature=$(od -An -tx1 -N 8 "$shot" 2>/dev/null | tr -d ' \n')
    shot_width=$(number_at "$shot" 16 4)
    shot_height=$(number_at "$shot" 20 4)
    if [ "$signature" != 89504e470d0a1a0a ] || [ "$shot_width" -ne "$width" ] || [ "$shot_height" -ne "$height" ]; then
        echo "sdl_window: $(basename "$shot") is not a $width x $height PNG (${shot_width} x ${shot_height}, signature $signature)"
        failed=1
    fi
}
events=$(grep -E '^(pace|screenshot) ' "$work/events" | tr '\n' ' ')
if [ "$events" != "pace fast pace 1990 screenshot orbita_000.png " ]; then
    echo "sdl_window: the event log has '$events', not the two paces and the screenshot"
    failed=1
fi
check_png "$work/cwd/screenshots/orbita_000.png" 720 400
check_png "$work/cwd/screenshots/orbita_000_4x3.png" 1440 1080
exit "$failed"
