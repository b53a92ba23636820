#!/bin/sh
# The real program on a virtual screen takes a photograph dragged from another
# program, at zoom 1 and at zoom 2 (actual size, then three zoom-ins: 1.95),
# each set by the program's own keys: drag-source offers the photograph as a
# file manager does, xdotool drags it in ten steps onto the first page's
# panel, then a speech balloon from the palette lower on the page, and Ctrl+S
# saves after each. The document saved at each zoom holds the photograph
# inside that panel and the balloon at its drop point, the same screen
# distance below, in page units at that zoom. The drag source is answered with
# Copy and its file is left in place. Screenshots go to the folder $2.
# Skipped (status 77) without xvfb-run and xdotool. KEEP_WORK=1 keeps the
# working folder, with both programs' output, for a look after a failure.
set -u
bin="$1"; shots="$2"
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null || exit 77
work="$(mktemp -d)"
test -n "${KEEP_WORK:-}" || trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/runtime" "$work/photos" "$shots"
chmod 700 "$work/runtime"
export QT_QPA_PLATFORM=offscreen HOME="$work/home"
"$bin/make-sample-comic" "$work/sample" >/dev/null 2>&1 || { echo "no sample comic"; exit 1; }
"$bin/panelora-cli" resave "$work/sample/ComicData.pac" "$work/doc.comicdoc" >/dev/null 2>&1 || { echo "resave failed"; exit 1; }
cp "$work/sample/Images/forest.png" "$work/photos/dropped photo.png"

cat >"$work/session.sh" <<'INNER'
#!/bin/sh
set -u
bin="$1"; work="$2"; shots="$3"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
unset QT_QPA_PLATFORM
fail() { echo "$1"; echo "work: $work"; import -window root "$shots/drop-failed.png" 2>/dev/null; exit 1; }
shoot() { command -v import >/dev/null && import -window root "$shots/$1.png"; }
until_true() { timeout 60 sh -c "until $1; do sleep 0.1; done"; }

"$bin/panelora" "$work/doc.comicdoc" >"$work/program.log" 2>&1 &
program=$!
# A search fails outright when a window it looks at goes meanwhile (the
# splash, the start's own windows): asked again until it answers.
until_true "xdotool search --name '^doc — Panelora\$' >/dev/null 2>&1" || fail "the document window did not show"
window=$(xdotool search --name '^doc — Panelora$' | head -n 1)
# The splash ("Panelora") stays on top until the start has finished.
until_true "! xdotool search --onlyvisible --name '^Panelora\$' >/dev/null 2>&1" || fail "the splash stayed up"
# One drag from a fresh drag-source ARGS... to the point $tx $ty; the source
# must be answered with Copy. It stays until the page changed, since the target
# reads the data after the source's drag has ended.
drag() {
  : >"$work/source.out"
  "$bin/drag-source" "$@" >"$work/source.out" 2>>"$work/source.log" &
  helper=$!
  until_true "grep -q ready '$work/source.out'" || fail "the drag source did not show"
  until_true "xdotool search --onlyvisible --name '^drag-source\$' >/dev/null 2>&1" || fail "no drag source window"
  eval "$(xdotool search --onlyvisible --name '^drag-source$' getwindowgeometry --shell %1)"
  sx=$((X + 100)); sy=$((Y + 100))
  xdotool mousemove $sx $sy mousedown 1
  # Short pauses between the steps: each one is a position the target answers.
  i=1
  while [ $i -le 10 ]; do
    xdotool mousemove $((sx + (tx - sx) * i / 10)) $((sy + (ty - sy) * i / 10)) sleep 0.05
    i=$((i + 1))
  done
  xdotool sleep 0.2 mouseup 1
  until_true "test \$(wc -l <'$work/source.out') -ge 2" || fail "the drag did not end"
  test "$(tail -n 1 "$work/source.out")" = copy || fail "the drop answered $(tail -n 1 "$work/source.out"), not copy"
  until_true "xdotool search --name '^doc[*] — Panelora\$' >/dev/null" || fail "the drop changed nothing"
  kill $helper; wait $helper 2>/dev/null
}

# The screen's pixels, to wait for the program to show a change.
screen() { import -window root rgb:- 2>/dev/null | md5sum; }
# Keys $2... to the window, then wait until the screen shows their effect.
keys_shown() {
  before="$(screen)"
  xdotool windowfocus --sync "$window" key "$@"
  until_true "test \"\$(import -window root rgb:- 2>/dev/null | md5sum)\" != '$before'" || fail "keys $* showed nothing"
}
save() {
  xdotool windowfocus --sync "$window" key ctrl+s
  until_true "xdotool search --name '^doc — Panelora\$' >/dev/null" || fail "Ctrl+S did not save"
}

# The window sits at the screen's top left; its page view fills the left
# part below the toolbar, and the first page is one panel that fills it.
# Zooming keeps the middle of the view, which stays inside that panel.
eval "$(xdotool getwindowgeometry --shell "$window")"
ww=$WIDTH; wh=$HEIGHT
tx=$((ww * 37 / 100))
for zoom in 1 2; do
  if [ $zoom = 1 ]; then
    keys_shown ctrl+1
  else
    keys_shown ctrl+plus ctrl+plus ctrl+plus
  fi
  ty=$((wh * 46 / 100))
  drag "$work/photos/dropped photo.png"
  save
  shoot drop-photo-zoom$zoom
  # A speech balloon from the palette, lower on the same panel.
  ty=$((wh * 66 / 100))
  drag --palette 10
  save
  shoot drop-balloon-zoom$zoom
  cp "$work/doc.comicdoc" "$work/zoom$zoom.comicdoc"
done
echo $((wh * 66 / 100 - wh * 46 / 100)) >"$work/apart"
kill -TERM $program; wait $program
test -f "$work/photos/dropped photo.png" || fail "the dropped file went"
INNER
chmod +x "$work/session.sh"
# -noreset: by default the server resets when its last client leaves (a
# probe that runs before the programs have connected), refusing whoever
# connects meanwhile.
xvfb-run -a -s "-screen 0 1280x900x24 -noreset" "$work/session.sh" "$bin" "$work" "$shots" || exit 1

# At each zoom the first page's panel shows the photograph, under a name of
# the package's own, and the newest balloon stands below it, as far as the
# screen distance between the drops is at that zoom.
for zoom in 1 2; do
  doc="$work/zoom$zoom.comicdoc"
  info="$("$bin/panelora-cli" info "$doc" 2>/dev/null)" || { echo "info failed at zoom $zoom"; exit 1; }
  printf "%s\n" "$info" | python3 -c '
import json, sys
comic = json.load(sys.stdin)
zoom = 1.0 if sys.argv[1] == "1" else 1.25 ** 3
apart = int(sys.argv[2]) / zoom
panel = comic["pages"][0]["elements"][0]
assert panel["type"] == "panel", panel["type"]
names = [child.get("imageName") for child in panel["children"] if child["type"] == "image"]
assert len(names) == 1, names
assert names[0] not in ("forest.png", "robot.png", "skyline.png", "waves.png"), names
assert any(p["name"] == names[0] and p["used"] for p in comic["pictures"]), comic["pictures"]
# The photograph is centred on its drop point; the balloon, dropped lower at
# the same x, is centred on its own.
image = next(child for child in panel["children"] if child["type"] == "image")
balloons = [e for e in comic["pages"][0]["elements"] if e["type"] == "balloon"]
assert len(balloons) == int(sys.argv[1]), balloons
centre = lambda f: (f[0] + f[2] / 2, f[1] + f[3] / 2)
(ix, iy), (bx, by) = centre(image["frame"]), centre(balloons[-1]["frame"])
assert abs(ix - bx) < 1 and abs(by - iy - apart) < 3, (zoom, apart, image["frame"], balloons[-1]["frame"])
print(names[0])
' $zoom "$(cat "$work/apart")" >"$work/name" || { printf "the document saved at zoom %s: %s\n" $zoom "$info" | head -c 4000; exit 1; }
  rm -rf "$work/unpacked"
  "$bin/panelora-cli" unpack "$doc" "$work/unpacked" >/dev/null 2>&1 || { echo "unpack failed"; exit 1; }
  cmp "$work/unpacked/Images/$(cat "$work/name")" "$work/photos/dropped photo.png" \
    || { echo "the panel's picture at zoom $zoom is not the dropped file"; exit 1; }
done
