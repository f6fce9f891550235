#!/usr/bin/env bash
# The printer emulator as the program's printer and on its own:
#   printer_command.sh PROGRAM PRINTER_EMULATOR
# printing.keys prints a laser and a dot-matrix hardcopy through ORBITA_PRINTER='|orbita-printer
# -o hardcopy.pdf': each must land in its own one-page A4 PDF (hardcopy.pdf, hardcopy-2.pdf) that
# pdfinfo and pdftoppm read and that shows ink; then the same stream from a file as PNG pages and
# on letter paper, and bad usage refused with status 2 in one line.
set -uo pipefail
program=$(realpath "$1")
emulator=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

fail() {
    echo "printer_command: $*"
    failed=1
}

# The pixels darker than mid-grey of a page rendered at 20 dpi.
dark_pixels() {
    pdftoppm -r 20 -gray -f "$2" -l "$2" "$1" "$work/render" || return 1
    local pgm
    pgm=$(ls "$work"/render-*.pgm) || return 1
    # The header is three lines: P5, width height, maximum.
    tail -n +4 "$pgm" | od -An -v -tu1 | tr -s ' ' '\n' | awk '$1 != "" && $1 < 128 {n++} END {print n+0}'
    rm -f "$work"/render-*.pgm
}

mkdir -p "$work/cwd" "$work/bin" "$work/snaps"
# The program leaves a printer that has read every byte to finish its sheets on its own, so each
# run notes its status when it ends.
printf '#!/bin/sh\n"%s" "$@"\nstatus=$?\necho "$status" >>"%s"\nexit "$status"\n' \
    "$emulator" "$work/printed" >"$work/bin/orbita-printer"
chmod +x "$work/bin/orbita-printer"
# The printer gets the whole not-ready time a sanitizer build may need to read its input.
(cd "$work/cwd" && env -u ORBITA_ADAPTER -u ORBITA_DRIVES -u ORBITA_MOUSE \
    PATH="$work/bin:$PATH" ORBITA_PRINTER='|orbita-printer -o hardcopy.pdf' \
    ORBITA_PRINTER_TIMEOUT_MS=60000 ORBITA_DISPLAY=headless ORBITA_KEYS="$here/printing.keys" \
    ORBITA_SNAPSHOTS="$work/snaps" ORBITA_LOG="$work/snaps/log" timeout 120 "$program" \
    >"$work/stdout" 2>"$work/stderr") || fail "the program failed: $(cat "$work/stderr")"
for _ in $(seq 600); do
    [ "$(cat "$work/printed" 2>/dev/null | wc -l)" -ge 2 ] && break
    sleep 0.1
done
[ "$(tr '\n' ' ' <"$work/printed" 2>/dev/null)" = "0 0 " ] ||
    fail "two printer runs should end with status 0: $(tr '\n' ' ' <"$work/printed" 2>/dev/null)"
[ "$(grep -c '^print [1-9]' "$work/snaps/log")" -eq 2 ] ||
    fail "two hardcopies should reach the printer: $(grep '^print' "$work/snaps/log" | tr '\n' ' ')"
[ ! -s "$work/stderr" ] || fail "the printer said: $(cat "$work/stderr")"
for pdf in hardcopy.pdf hardcopy-2.pdf; do
    file="$work/cwd/$pdf"
    if [ ! -f "$file" ]; then
        fail "$pdf missing (the directory holds: $(ls "$work/cwd" | tr '\n' ' '))"
        continue
    fi
    info=$(pdfinfo "$file" 2>&1) || fail "pdfinfo cannot read $pdf: $info"
    grep -q '^Pages: *1$' <<<"$info" || fail "$pdf is not one page: $info"
    grep -q '^Page size: *595.* x 841.* (A4)' <<<"$info" || fail "$pdf is not A4: $info"
    dark=$(dark_pixels "$file" 1) || fail "pdftoppm cannot render $pdf"
    [ "${dark:-0}" -gt 1000 ] || fail "$pdf shows no picture ($dark dark pixels)"
done
[ ! -e "$work/cwd/hardcopy-3.pdf" ] || fail "a third PDF from two hardcopies"

# The same stream from a file: both sheets as PNG pages after an existing page-1.png, and on
# letter paper in one PDF.
(cd "$work/cwd" && env -u ORBITA_ADAPTER -u ORBITA_DRIVES -u ORBITA_MOUSE ORBITA_PRINTER=lpt1.prn \
    ORBITA_DISPLAY=headless ORBITA_KEYS="$here/printing.keys" ORBITA_SNAPSHOTS="$work/snaps" \
    timeout 120 "$program" >/dev/null 2>&1) || fail "the program failed printing to a file"
echo "an older page" >"$work/cwd/page-1.png"
(cd "$work/cwd" && "$emulator" lpt1.prn -o page.png) || fail "PNG pages failed"
for png in page-2.png page-3.png; do
    [ "$(head -c 8 "$work/cwd/$png" 2>/dev/null | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
        fail "$png is not a PNG"
done
[ "$(cat "$work/cwd/page-1.png")" = "an older page" ] || fail "page-1.png was overwritten"
(cd "$work/cwd" && "$emulator" --paper letter -o letter.pdf <lpt1.prn) || fail "letter failed"
info=$(pdfinfo "$work/cwd/letter.pdf" 2>&1)
grep -q '^Pages: *2$' <<<"$info" && grep -q '^Page size: *612 x 792 pts (letter)' <<<"$info" ||
    fail "letter.pdf: $info"

# Bad usage: status 2 and one line naming the fault.
for args in "--paper a5 -o x.pdf lpt1.prn" "lpt1.prn" "-o x.jpg lpt1.prn" "--unknown -o x.pdf"; do
    (cd "$work/cwd" && "$emulator" $args) >"$work/usage.out" 2>"$work/usage.err" </dev/null
    status=$?
    [ "$status" -eq 2 ] || fail "orbita-printer $args: status $status, expected 2"
    [ "$(wc -l <"$work/usage.err")" -eq 1 ] || fail "orbita-printer $args said: $(cat "$work/usage.err")"
done
"$emulator" --help | grep -q "ORBITA_PRINTER='|orbita-printer" || fail "--help lacks its examples"
exit "$failed"
