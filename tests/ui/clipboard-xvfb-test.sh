#!/bin/sh
# Two real programs on a virtual screen, each with its own home and runtime
# folder so that neither hands its document to the other, share the X
# clipboard: select all and copy in A offers the element block, its pictures,
# a PNG and the text; pasted in B, saved after A has ended, B holds the
# elements at A's places and the very same picture bytes. A damaged block set
# by xclip is refused with a message and changes nothing; B still answers, and
# a PNG set by xclip pastes at its pixel size.
# A helper offering A's block with a picture list naming a FIFO is refused
# the same way, without B waiting on the FIFO.
# Usage: clipboard-xvfb-test.sh BIN_DIR [SCREENSHOT_DIR [CLIPBOARD_OFFER]]
# (the FIFO journey needs the clipboard-offer helper)
# Skipped (status 77) without xvfb-run, xdotool, xclip or ImageMagick.
set -u
bin="$1"
shots="${2:-}"
offer="${3:-}"
for tool in xvfb-run xdotool xclip import convert; do
    command -v $tool >/dev/null || exit 77
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for side in a b; do
    mkdir -p "$work/$side/home" "$work/$side/runtime"
    chmod 700 "$work/$side/runtime"
done
mkdir -p "$work/docs"
[ -n "$shots" ] && mkdir -p "$shots"
cli() { env -i HOME="$work/a/home" TMPDIR="$work" "$bin/panelora-cli" "$@"; }
env -i HOME="$work/a/home" TMPDIR="$work" "$bin/make-sample-comic" "$work/sample" "" >/dev/null 2>&1 || exit 1
cli resave "$work/sample/ComicData.pac" "$work/docs/A.comicdoc" 2>/dev/null || exit 1
cli new "$work/docs/B.comicdoc" --pages 1 || exit 1

cat >"$work/session.sh" <<'INNER'
#!/bin/sh
set -u
bin="$1"; work="$2"; shots="$3"; offer="$4"
unset QT_QPA_PLATFORM
fail() {
    echo "FAIL: $1"
    shot failure
    for window in $(xdotool search --name . 2>/dev/null); do
        echo "window $window: $(xdotool getwindowname "$window" 2>/dev/null)"
    done
    for side in a b; do echo "--- $side:"; cat "$work/$side.log"; done
    exit 1
}
shot() { [ -n "$shots" ] && import -window root "$shots/$1.png"; }
# Waits up to 60 s until the shell condition holds.
until_true() { timeout 60 sh -c "until $1; do sleep 0.1; done"; }
start() { # side document
    HOME="$work/$1/home" XDG_RUNTIME_DIR="$work/$1/runtime" "$bin/panelora" "$work/docs/$2.comicdoc" >"$work/$1.log" 2>&1 &
}
window() { xdotool search --onlyvisible --name "^$1 — Panelora\$" 2>/dev/null | head -n 1; }
# Waits for a window with that title. xdotool's own --sync gives up when a
# window goes while it looks (the program makes and drops some at start).
wait_window() { until_true "xdotool search --onlyvisible --name '$1' >/dev/null 2>&1"; }
# Both windows sit at the screen's corner without a window manager: the one
# driven is raised and given the focus, then its page's empty bottom margin
# clicked so that the page view has the keyboard.
focus_page() {
    xdotool windowraise "$1" windowfocus --sync "$1"
    # A --sync move to where the pointer already is waits for a motion that
    # never comes: leave the spot first.
    xdotool mousemove --sync 1200 890 mousemove --sync 380 593 click 1
    sleep 0.3
}
targets() { xclip -selection clipboard -t TARGETS -o 2>/dev/null; }
info_of() { env -i HOME="$work/a/home" TMPDIR="$work" "$bin/panelora-cli" info "$work/docs/$1.comicdoc"; }
# The type, frame, picture and text lines of the elements on the first page
# of a description. The element block carries coordinates to six significant
# digits, so frames are compared at that precision.
first_page() {
    sed -n '/"index": 1,/,/"index": 2,/p' | grep -E '"(type|frame|imageName|text)"' | awk '
        /"frame"/ { line = $0; sub(/^.*\[/, "", line); sub(/\].*$/, "", line); n = split(line, v, ", ")
                    out = "frame:"; for (i = 1; i <= n; i++) out = out sprintf(" %g", v[i]); print out; next }
        { print }'
}

start a A
start b B
wait_window '^A — Panelora$' || fail "A did not show"
wait_window '^B — Panelora$' || fail "B did not show"
# The splash windows ("Panelora") stay on top until each start has finished.
until_true "! xdotool search --onlyvisible --name '^Panelora\$' >/dev/null 2>&1" || fail "a splash stayed up"
a=$(window A); b=$(window B)
test "$a" != "$b" || fail "both documents are in one window"

# 1. Select all and copy in A.
focus_page "$a"
xdotool key ctrl+a
sleep 0.3
shot 1-a-selected-all
xdotool key ctrl+c
until_true "xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx PAElementPboardType" || fail "the copy offered no element block: $(targets)"
for format in PAElementPboardType PAImagePboardType image/png text/plain; do
    targets | grep -qx "$format" || fail "the clipboard lacks $format: $(targets)"
done
count=$(xclip -selection clipboard -t PAElementPboardType -o | head -c 4 | od -An -tu1 | tr -s ' ' | sed 's/^ //')
case "$count" in
    "0 0 0 3"|"3 0 0 0") ;;
    *) fail "the element block's count is '$count', not 3" ;;
esac
xclip -selection clipboard -t PAElementPboardType -o >"$work/block.bin"
xclip -selection clipboard -t image/png -o >"$work/copied.png"
head -c 8 "$work/copied.png" | grep -q PNG || fail "image/png is no PNG"

# Paste in B, end A, save B.
focus_page "$b"
xdotool key ctrl+v
wait_window '^B[*] — Panelora$' || fail "the paste did not change B"
sleep 0.5 # the repaint
shot 2-b-pasted
pid_a=$(xdotool getwindowpid "$a")
kill -TERM "$pid_a"
until_true "! kill -0 $pid_a 2>/dev/null" || fail "A did not end"
xdotool windowfocus --sync "$b" key ctrl+s
wait_window '^B — Panelora$' || fail "ctrl+s did not save B"
info_of A | first_page >"$work/a.elements"
info_of B | first_page >"$work/b.elements"
test -s "$work/a.elements" || fail "A's description is empty"
diff "$work/a.elements" "$work/b.elements" >&2 || fail "B's elements differ from A's"
env -i HOME="$work/a/home" "$bin/panelora-cli" unpack "$work/docs/A.comicdoc" "$work/a.unpacked" || fail "A does not unpack"
env -i HOME="$work/a/home" "$bin/panelora-cli" unpack "$work/docs/B.comicdoc" "$work/b.unpacked" || fail "B does not unpack"
pictures=$(sed -n 's/.*"imageName": "\(.*\)".*/\1/p' "$work/b.elements")
test -n "$pictures" || fail "B holds no picture"
for picture in $pictures; do
    cmp "$work/a.unpacked/Images/$picture" "$work/b.unpacked/Images/$picture" || fail "$picture differs"
done

# 2. A damaged element block: refused with a message, B unchanged.
printf 'PANELORA\377\377\377\377garbage' | xclip -selection clipboard -t PAElementPboardType -i
until_true "xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx PAElementPboardType" || fail "xclip set no block"
focus_page "$b"
xdotool key ctrl+v
wait_window '^Panelora$' || fail "the damaged block brought no message"
message=$(xdotool search --onlyvisible --name '^Panelora$' | head -n 1)
sleep 0.5
shot 3-b-damaged-block-refused
xdotool windowfocus --sync "$message" key Return
until_true "! xdotool search --onlyvisible --name '^Panelora\$' >/dev/null" || fail "the message did not close"
test -n "$(window B)" || fail "B's window went away"
xdotool search --name '^B[*] — Panelora$' >/dev/null && fail "the damaged block modified B"

# A's own block with a picture list naming a FIFO: refused, nothing read.
if [ -n "$offer" ]; then
    mkfifo "$work/pipe.png"
    { printf '\001\000\000\000'; printf '%s\n' "$work/pipe.png" | iconv -f UTF-8 -t UTF-16LE; } >"$work/fifo-list.bin"
    "$offer" PAElementPboardType "$work/block.bin" PAImagePboardType "$work/fifo-list.bin" >"$work/offer.log" 2>&1 &
    offer_pid=$!
    until_true "grep -q offered '$work/offer.log'" || fail "the helper offered nothing: $(cat "$work/offer.log")"
    focus_page "$b"
    xdotool key ctrl+v
    wait_window '^Panelora$' || fail "the block naming a FIFO brought no message"
    message=$(xdotool search --onlyvisible --name '^Panelora$' | head -n 1)
    sleep 0.5
    shot 4-b-fifo-block-refused
    xdotool windowfocus --sync "$message" key Return
    until_true "! xdotool search --onlyvisible --name '^Panelora\$' >/dev/null" || fail "the message did not close"
    xdotool search --name '^B[*] — Panelora$' >/dev/null 2>&1 && fail "the block naming a FIFO modified B"
    kill -TERM "$offer_pid"
    wait "$offer_pid"
fi

# 3. A PNG from another program pastes at its pixel size.
xclip -selection clipboard -t image/png -i "$work/picture.png"
until_true "xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -qx image/png" || fail "xclip set no PNG"
focus_page "$b"
xdotool key ctrl+v
wait_window '^B[*] — Panelora$' || fail "the PNG was not pasted"
sleep 0.5
shot 5-b-png-pasted
xdotool key ctrl+s
wait_window '^B — Panelora$' || fail "ctrl+s did not save B again"
info_of B | first_page >"$work/b.after"
before=$(grep -c '"type"' "$work/b.elements")
after=$(grep -c '"type"' "$work/b.after")
test "$after" = $((before + 1)) || fail "the PNG paste added $((after - before)) elements"
# Centred within the page's margins (B's are even), 120 x 80 points.
expected=$(info_of B | tr -d '[],' | awk '
    $1 == "\"orientedSize\":" { w = $2; h = $3 }
    $1 == "\"margins\":" { w -= $2 + $4; h -= $3 + $5 }
    END { printf "frame: %g %g 120 80", w / 2 - 60, h / 2 - 40 }')
grep -A1 '"type": "image"' "$work/b.after" | grep -qx "$expected" || {
    cat "$work/b.after" >&2; fail "the PNG did not land at its pixel size"; }

pid_b=$(xdotool getwindowpid "$b")
kill -TERM "$pid_b"
until_true "! kill -0 $pid_b 2>/dev/null" || fail "B did not end"
INNER
chmod +x "$work/session.sh"
convert -size 120x80 gradient:orange-blue "$work/picture.png" || exit 1
# -noreset: by default the server resets when its last client leaves (a
# probe that runs before the programs have connected), refusing whoever
# connects meanwhile.
xvfb-run -a -s "-screen 0 1280x900x24 -noreset" "$work/session.sh" "$bin" "$work" "$shots" "$offer"
