#!/usr/bin/env bash
# Hostile files and failing disks, end to end:
#   file_failures.sh PROGRAM names   saves over a file size limit, under the name of a FIFO or of a
#                                    link out of the drive, loading such names, huge sparse files
#   file_failures.sh PROGRAM disks   saves on a full and on a read-only file system (needs root
#                                    and a mount namespace; skips with status 77 without them)
# Each failure must show its German message, leave the old file byte for byte and no temporary
# file behind, and end the program normally.
set -uo pipefail
program=$(realpath "$1")
mode=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

fail() {
    echo "file_failures: $*"
    failed=1
}

# Keys that save the first two-dimensional picture under NAME, snap the message and end.
save_keys() {
    printf '%s\n' Enter Down Enter Up Enter '"n"' '"j"' '"n"' "\"$1\"" Enter 'snap message' \
        Enter Right Enter Up Up Enter '"j"'
}
# Keys that load the two-dimensional picture NAME, snap the picker and the message, and end; with
# a second argument the file is there: a key after the picture, and no to printing it.
load_keys() {
    printf '%s\n' Enter Down Down Down Enter 'snap picker' '"n"' "\"$1\"" Enter
    [ $# -gt 1 ] && printf '%s\n' '" "' '"n"'
    printf '%s\n' 'snap message' Enter Up Up Up Up Enter '"j"'
}

# run CASE DIRECTORY: runs the program in DIRECTORY with the keys on standard input; the
# snapshots go to $work/CASE.
run() {
    local name=$1 directory=$2
    mkdir -p "$work/$name"
    cat >"$work/$name.keys"
    (cd "$directory" && env -u ORBITA_ADAPTER -u ORBITA_PRINTER -u ORBITA_DRIVES -u ORBITA_MOUSE \
        ORBITA_DISPLAY=headless ORBITA_KEYS="$work/$name.keys" ORBITA_SNAPSHOTS="$work/$name" \
        timeout 60 "$program" >"$work/$name.stdout" 2>"$work/$name.stderr")
}

# expect_message CASE STATUS TEXT: the run ended with STATUS and its message snapshot shows TEXT.
expect_message() {
    local name=$1 status=$2 text=$3
    [ "$status" -eq 0 ] || { fail "$name: exit status $status"; cat "$work/$name.stderr"; }
    grep -qF -- "$text" "$work/$name/message.txt" 2>/dev/null ||
        fail "$name: no \"$text\" on the screen"
}

# expect_untouched CASE DIRECTORY FILE TEXT: FILE still holds TEXT, and no temporary file is left.
expect_untouched() {
    local name=$1 directory=$2 file=$3 text=$4
    [ "$(cat "$directory/$file")" = "$text" ] || fail "$name: $file was changed"
    leftovers=$(find "$directory" -name '.orbita-*')
    [ -z "$leftovers" ] || fail "$name: temporary files left behind: $leftovers"
}

case $mode in
names)
    # Over the file size limit the write fails instead of ending the program (the picture is
    # some 19 KB, each snapshot less than 16 KB).
    mkdir -p "$work/limit_drive"
    echo alt >"$work/limit_drive/BILD.BLD"
    (ulimit -f 16 && save_keys BILD | run limit "$work/limit_drive")
    expect_message limit $? 'Datei C:\BILD.bld kann nicht geschrieben werden !'
    expect_untouched limit "$work/limit_drive" BILD.BLD alt

    # A FIFO, a directory and links out of the drive are not opened and not replaced; the FIFO
    # and the links are not listed either (the picker lists directories to go into).
    mkdir -p "$work/drive" "$work/outside"
    echo geheim >"$work/outside/secret.bld"
    echo innen >"$work/drive/IN.BLD"
    mkfifo "$work/drive/PIPE.BLD"
    mkdir "$work/drive/DIR.BLD"
    ln -s ../outside/secret.bld "$work/drive/OUT.BLD"
    ln -s ../outside "$work/drive/OUTDIR.BLD"
    for name in PIPE DIR OUT OUTDIR; do
        save_keys "$name" | run "save_$name" "$work/drive"
        expect_message "save_$name" $? "Datei C:\\$name.bld kann nicht angelegt werden !"
        load_keys "$name" | run "load_$name" "$work/drive"
        expect_message "load_$name" $? "Datei C:\\$name.bld nicht gefunden !"
        for listed in PIPE OUT OUTDIR; do
            ! grep -q "$listed\.BLD" "$work/load_$name/picker.txt" ||
                fail "load_$name: the picker lists $listed.BLD"
        done
        grep -q 'IN\.BLD' "$work/load_$name/picker.txt" || fail "load_$name: IN.BLD not listed"
    done
    [ -p "$work/drive/PIPE.BLD" ] && [ -d "$work/drive/DIR.BLD" ] || fail "the FIFO or the directory was replaced"
    [ "$(readlink "$work/drive/OUT.BLD")" = ../outside/secret.bld ] || fail "the link was replaced"
    expect_untouched links "$work/outside" secret.bld geheim
    [ "$(ls "$work/outside")" = secret.bld ] || fail "a file was written outside the drive"

    # Huge sparse files are refused from their first part, without reading them whole.
    mkdir -p "$work/huge_drive"
    truncate -s 3G "$work/huge_drive/BILD.BLD"
    load_keys BILD found | run huge_picture "$work/huge_drive"
    expect_message huge_picture $? 'Datei C:\BILD.bld ist besch'
    truncate -s 1G "$work/huge_drive/orbita.poy"
    printf '%s\n' Enter | run huge_masks "$work/huge_drive"
    status=$?
    [ "$status" -eq 106 ] || fail "huge_masks: exit status $status, expected 106"
    grep -qF 'Runtime error 106: orbita.poy: too large for a Maskendatei' \
        "$work/huge_masks.stderr" || fail "huge_masks: $(cat "$work/huge_masks.stderr")"
    ;;
disks)
    if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
        echo "file_failures: skipped: saving on full and read-only disks needs root and unshare -m"
        exit 77
    fi
    mkdir -p "$work/full_drive" "$work/readonly_drive"
    export -f save_keys run expect_message expect_untouched fail
    export program work
    # In a mount namespace of its own: a full tmpfs, and a read-only bind mount.
    unshare -m --propagation private bash -c '
        failed=0
        mount -t tmpfs -o size=256k tmpfs "$work/full_drive" || exit 1
        echo alt >"$work/full_drive/BILD.BLD"
        dd if=/dev/zero of="$work/full_drive/filler" bs=4k 2>/dev/null
        save_keys BILD | run full "$work/full_drive"
        expect_message full $? "Datei C:\\BILD.bld kann nicht geschrieben werden !"
        expect_untouched full "$work/full_drive" BILD.BLD alt

        echo alt >"$work/readonly_drive/BILD.BLD"
        mount --bind "$work/readonly_drive" "$work/readonly_drive" &&
            mount -o remount,bind,ro "$work/readonly_drive" || exit 1
        save_keys BILD | run readonly "$work/readonly_drive"
        expect_message readonly $? "Datei C:\\BILD.bld kann nicht angelegt werden !"
        expect_untouched readonly "$work/readonly_drive" BILD.BLD alt
        exit $failed
    ' || failed=1
    ;;
*)
    echo "usage: file_failures.sh PROGRAM names|disks" >&2
    exit 2
    ;;
esac
exit $failed
