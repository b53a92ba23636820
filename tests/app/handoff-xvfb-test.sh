#!/bin/sh
# The real program on a virtual screen: a second start with a relative path
# opens the document in the first one's process and ends with status 0; a
# second start without a path adds no window; SIGTERM ends the first cleanly.
# Skipped (status 77) without xvfb-run and xdotool.
set -u
bin="$1"
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || exit 77
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime" "$work/docs"
chmod 700 "$work/runtime"
env -i HOME="$work/home" TMPDIR="$work" "$bin/panelora-cli" new "$work/docs/handed over.comicdoc" --pages 1 || exit 1

cat >"$work/session.sh" <<'INNER'
#!/bin/sh
set -u
bin="$1"; work="$2"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
unset QT_QPA_PLATFORM
windows() { xdotool search --name ' — Panelora$' 2>/dev/null | wc -l; }
"$bin/panelora" >"$work/first.log" 2>&1 &
first=$!
timeout 60 xdotool search --sync --name '^Untitled — Panelora$' >/dev/null || { echo "the first window did not show"; exit 1; }
cd "$work/docs"
timeout 60 "$bin/panelora" "handed over.comicdoc" || { echo "the second start failed"; exit 1; }
timeout 60 xdotool search --sync --name '^handed over — Panelora$' >/dev/null || { echo "the document did not open in the first"; exit 1; }
before=$(windows)
timeout 60 "$bin/panelora" || { echo "the start without a path failed"; exit 1; }
test "$(windows)" = "$before" || { echo "a start without a path added a window"; exit 1; }
kill -TERM $first
wait $first
status=$?
test $status = 0 || { echo "SIGTERM ended the first with status $status"; cat "$work/first.log"; exit 1; }
INNER
chmod +x "$work/session.sh"
# -noreset: by default the server resets when its last client leaves (a
# probe that runs before the programs have connected), refusing whoever
# connects meanwhile.
xvfb-run -a -s "-screen 0 1280x900x24 -noreset" "$work/session.sh" "$bin" "$work"
