#!/usr/bin/env bash
# Runs the program headless with one key script and compares what it leaves with the expected
# files in expected/NAME/: every snapshot text (*.txt), every graphics snapshot (a *.png without a
# *.txt, compared byte for byte) and, if present, the event log (log).
# The script's line "# exit: N" gives the expected exit status (default 0); "# args: ..." the
# program's arguments; "# env: NAME=VALUE" further environment; "# copy: SOURCE TARGET" puts a file
# from this folder into the program's current directory first, "# mkdir: NAME" a directory there; "# stderr: TEXT" must appear in the
# program's standard error; "# keep: FILE" records the size and SHA-256 of a file the program
# wrote in its current directory (as FILE.sum); "# same: A B" requires two snapshots of the run to
# be identical. UPDATE_SNAPSHOTS=1 rewrites the
# expected files from this run.
set -uo pipefail
program=$(realpath "$1")
script=$(realpath "$2")
name=$(basename "$script" .keys)
here=$(cd "$(dirname "$0")" && pwd)
expected_dir="$here/expected/$name"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

expected_exit=$(sed -n 's/^# exit: *//p' "$script" | head -n1)
expected_exit=${expected_exit:-0}
read -r -a args <<<"$(sed -n 's/^# args: *//p' "$script" | head -n1)"
extra_env=()
while IFS= read -r line; do extra_env+=("$line"); done < <(sed -n 's/^# env: *//p' "$script")

mkdir -p "$work/snaps" "$work/cwd"
while read -r source target; do
    [ -n "$source" ] && cp "$here/$source" "$work/cwd/$target"
done < <(sed -n 's/^# copy: *//p' "$script")
while read -r directory; do
    [ -n "$directory" ] && mkdir -p "$work/cwd/$directory"
done < <(sed -n 's/^# mkdir: *//p' "$script")
# Settings of the caller's own (an adapter, a printer, drives, no mouse, a language) would change what the runs
# show, or send their hardcopies to a real printer: every run starts from the defaults.
(cd "$work/cwd" && env -u ORBITA_ADAPTER -u ORBITA_PRINTER -u ORBITA_DRIVES -u ORBITA_MOUSE -u ORBITA_LANG \
    ORBITA_DISPLAY=headless ORBITA_KEYS="$script" ORBITA_SNAPSHOTS="$work/snaps" \
    ORBITA_LOG="$work/snaps/log" ${extra_env[@]+"${extra_env[@]}"} timeout 60 "$program" "${args[@]}" \
    >"$work/stdout" 2>"$work/stderr")
status=$?
while read -r kept; do
    [ -n "$kept" ] || continue
    if [ -f "$work/cwd/$kept" ]; then
        echo "$(stat -c %s "$work/cwd/$kept") $(sha256sum <"$work/cwd/$kept" | cut -d' ' -f1)" >"$work/snaps/$kept.sum"
    else
        echo "missing" >"$work/snaps/$kept.sum"
    fi
done < <(sed -n 's/^# keep: *//p' "$script")
failed=0
while read -r first second; do
    [ -n "$first" ] || continue
    cmp -s "$work/snaps/$first" "$work/snaps/$second" || { echo "$name: $first and $second differ"; failed=1; }
done < <(sed -n 's/^# same: *//p' "$script")
while IFS= read -r text; do
    grep -qF -- "$text" "$work/stderr" || { echo "$name: standard error lacks \"$text\":"; cat "$work/stderr"; failed=1; }
done < <(sed -n 's/^# stderr: *//p' "$script")
if [ "$status" -ne "$expected_exit" ]; then
    echo "$name: exit status $status, expected $expected_exit"; cat "$work/stderr"; failed=1
fi

if [ "${UPDATE_SNAPSHOTS:-0}" = 1 ] && [ "$failed" = 0 ]; then
    rm -rf "$expected_dir"; mkdir -p "$expected_dir"
    cp "$work"/snaps/*.txt "$expected_dir"/ 2>/dev/null
    for png in "$work"/snaps/*.png; do
        [ -f "$png" ] && [ ! -f "${png%.png}.txt" ] && cp "$png" "$expected_dir"/
    done
    [ -f "$work/snaps/log" ] && cp "$work/snaps/log" "$expected_dir/log"
    cp "$work"/snaps/*.sum "$expected_dir"/ 2>/dev/null
    echo "$name: expected files rewritten"; exit $failed
fi

[ -d "$expected_dir" ] || { echo "$name: no expected files in $expected_dir"; exit 1; }
# Every snapshot the run leaves must have its expected file, so none goes unchecked.
for got in "$work"/snaps/*.txt "$work"/snaps/*.png; do
    [ -f "$got" ] || continue
    file=$(basename "$got")
    [ "${file%.png}" != "$file" ] && [ -f "${got%.png}.txt" ] && continue
    [ -f "$expected_dir/$file" ] || { echo "$name: no expected file for the snapshot $file"; failed=1; }
done
for want in "$expected_dir"/*; do
    file=$(basename "$want")
    got="$work/snaps/$file"
    if [ ! -f "$got" ]; then
        echo "$name: the run left no $file"; failed=1
    elif [ "${file%.txt}" != "$file" ] && [ ! -s "$work/snaps/${file%.txt}.png" ]; then
        echo "$name: the run left no picture ${file%.txt}.png"; failed=1
    elif [ "${file%.png}" != "$file" ]; then
        cmp -s "$want" "$got" || { echo "$name: the graphics snapshot $file differs from the expected one"; failed=1; }
    elif ! diff -u "$want" "$got" >"$work/diff"; then
        echo "$name: $file differs from the expected one:"; head -n 60 "$work/diff"; failed=1
    fi
done
exit $failed
