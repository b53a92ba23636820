#!/bin/sh
# SIGTERM while a dialog runs over a window (its own event loop, the window
# its parent): the program writes its recovery set and ends cleanly, rather
# than destroying the window, and the dialog with it, from inside that loop.
# So it does during the report of a file that did not open at start-up.
# Skipped (status 77) without xvfb-run and xdotool.
set -u
bin="$1"
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || exit 77
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Pictures" "$work/runtime" "$work/state" "$work/Resources"
chmod 700 "$work/runtime"
# English, whatever the machine's language: the keys below are its mnemonics.
for entry in "$bin/Resources"/*; do
    [ "$(basename "$entry")" = language.txt ] || ln -s "$entry" "$work/Resources/"
done
printf ENU >"$work/Resources/language.txt"
ln "$bin/panelora" "$work/panelora" 2>/dev/null || cp "$bin/panelora" "$work/panelora"

cat >"$work/session.sh" <<'INNER'
#!/bin/sh
set -u
work="$1"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state"
unset QT_QPA_PLATFORM
fail() { echo "$1"; cat "$work/log"; exit 1; }

"$work/panelora" >"$work/log" 2>&1 &
pid=$!
timeout 60 xdotool search --sync --name '^Untitled — Panelora$' >/dev/null || fail "the window did not show"
xdotool search --name '^Untitled — Panelora$' windowfocus --sync
# An edit, so that there is something to keep: Page > New page.
xdotool key alt+p n
timeout 30 sh -c "until xdotool search --name '^Untitled[*] — Panelora\$' >/dev/null 2>&1; do sleep 0.2; done" \
    || fail "the new page did not mark the document modified"
# Edit > Preferences…: a modal dialog over the window.
xdotool key alt+e f
timeout 30 xdotool search --sync --onlyvisible --name '^Preferences$' >/dev/null || fail "the preferences did not open"
kill -TERM $pid
timeout 60 sh -c "while kill -0 $pid 2>/dev/null; do sleep 0.2; done" || fail "SIGTERM did not end the program"
wait $pid
status=$?
[ $status = 0 ] || fail "SIGTERM during a dialog ended the program with status $status"
[ -n "$(find "$work/state/panelora/autosave" -name Recovery.plist 2>/dev/null)" ] || fail "no recovery set was written"

# SIGTERM while the report of a command-line file that did not open is up:
# that report comes before the event loop runs, and the program must still end.
: >"$work/empty.comicdoc"
"$work/panelora" "$work/empty.comicdoc" >"$work/log" 2>&1 &
pid=$!
timeout 60 xdotool search --sync --onlyvisible --name '^Panelora$' >/dev/null || fail "the report did not show"
kill -TERM $pid
timeout 60 sh -c "while kill -0 $pid 2>/dev/null; do sleep 0.2; done" || { kill -KILL $pid; fail "SIGTERM during the start-up report did not end the program"; }
wait $pid
status=$?
[ $status = 0 ] || fail "SIGTERM during the start-up report ended the program with status $status"
INNER
chmod +x "$work/session.sh"
# -noreset: by default the server resets when its last client leaves (a
# probe that runs before the programs have connected), refusing whoever
# connects meanwhile.
xvfb-run -a -s "-screen 0 1280x900x24 -noreset" "$work/session.sh" "$work"
