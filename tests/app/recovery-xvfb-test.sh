#!/bin/sh
# The real program on a virtual screen: SIGTERM leaves a recovery set of an
# unsaved comic; the next start offers it and Recover opens it; that process,
# ended by SIGTERM too, replaces the set with its own; Discard at the next
# start deletes it and a clean exit leaves nothing behind.
# Skipped (status 77) without xvfb-run and xdotool.
set -u
bin="$1"
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || exit 77
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Pictures" "$work/runtime" "$work/state"
chmod 700 "$work/runtime"

cat >"$work/session.sh" <<'INNER'
#!/bin/sh
set -u
bin="$1"; work="$2"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state"
unset QT_QPA_PLATFORM
sets() { find "$work/state/panelora/autosave" -name Recovery.plist 2>/dev/null; }
windows() { xdotool search --name ' — Panelora$' 2>/dev/null | wc -l; }
fail() { echo "$1"; exit 1; }
# Keys reach a dialog only once it holds the keyboard: a dialog just mapped
# may not have it yet when the program runs slowly (as under the sanitizers).
keys_to() {
    name="$1"; shift
    win=$(timeout 60 xdotool search --sync --name "$name" 2>/dev/null | head -1)
    [ -n "$win" ] || return 1
    timeout 60 sh -c "until [ \"\$(xdotool getwindowfocus 2>/dev/null)\" = $win ]; do xdotool windowfocus $win 2>/dev/null; sleep 0.2; done" || return 1
    xdotool key "$@"
}

# An unsaved quick comic, then SIGTERM.
"$bin/panelora" >"$work/first.log" 2>&1 &
pid=$!
timeout 60 xdotool search --sync --name '^Untitled — Panelora$' >/dev/null || fail "the first window did not show"
xdotool key alt+f Down Return
keys_to '^Quick comic$' Return || fail "the quick comic did not open"
# The untouched new comic's window takes it, marked modified.
timeout 60 sh -c "until xdotool search --name '[*] — Panelora\$' >/dev/null; do sleep 0.2; done" || fail "the quick comic made no comic"
kill -TERM $pid; wait $pid || fail "SIGTERM did not end the program cleanly"
test "$(sets | wc -l)" = 1 || fail "SIGTERM left $(sets | wc -l) sets"
first="$(sets)"

# Offered at the next start; Recover opens it in a window of its own.
"$bin/panelora" >"$work/second.log" 2>&1 &
pid=$!
keys_to '^Recover documents$' Return || fail "the recovery was not offered"
timeout 60 sh -c "while [ \$(xdotool search --name ' — Panelora\$' | wc -l) -lt 2 ]; do sleep 0.2; done" || fail "nothing was recovered"
test -f "$first" || fail "the set went before the recovered comic was saved again"
kill -TERM $pid; wait $pid || fail "SIGTERM did not end the second run cleanly"
test "$(sets | wc -l)" = 1 || fail "the second run left $(sets | wc -l) sets"
test "$(sets)" != "$first" || fail "the recovered set was not replaced by the new process's"

# Discard, then a clean exit: nothing is left.
"$bin/panelora" >"$work/third.log" 2>&1 &
pid=$!
keys_to '^Recover documents$' alt+d || fail "the new set was not offered"
timeout 60 sh -c "while [ -n \"\$(find '$work/state/panelora/autosave' -name Recovery.plist)\" ]; do sleep 0.2; done" || fail "Discard kept the set"
# Without a window manager nobody hands the focus back to the window.
xdotool search --name '^Untitled — Panelora$' windowfocus --sync
xdotool key ctrl+q
timeout 60 sh -c "while kill -0 $pid 2>/dev/null; do sleep 0.2; done" || fail "Quit did not end the program"
wait $pid
test -z "$(find "$work/state/panelora/autosave" -mindepth 1 2>/dev/null)" || fail "a clean exit left $(find "$work/state/panelora/autosave" -mindepth 1)"
INNER
chmod +x "$work/session.sh"
# -noreset: by default the server resets when its last client leaves (a
# probe that runs before the programs have connected), refusing whoever
# connects meanwhile.
xvfb-run -a -s "-screen 0 1280x900x24 -noreset" "$work/session.sh" "$bin" "$work"
