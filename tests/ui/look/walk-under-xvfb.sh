#!/bin/sh
# Screenshots of the real program on a virtual screen, for a person to look
# at: the splash, the main window on a new comic and on the sample document,
# two windows, each dialog, the save prompt, the quick comic with its
# progress, the recovery offer and the about window, in English and German
# at scale 1 and 2, and the main window with one dialog in the other four
# languages. Not a test: it shows, it does not judge.
#
#   tests/ui/look/walk-under-xvfb.sh build/bin OUT [LANGUAGE[:SCALE] …]
#
# Writes OUT/<Language>-<scale>x/<name>.png, at scale 2 on a screen of twice
# the pixels. Languages are chosen through "language.txt" in a copy of the
# resource root beside a copy of the program.
set -u
bin="$(cd "$1" && pwd)"
out="$(mkdir -p "$2" && cd "$2" && pwd)"
shift 2
runs="${*:-English:1 German:1 English:2 German:2 Spanish:1 French:1 Italian:1 Dutch:1}"
here="$(cd "$(dirname "$0")" && pwd)"
source_resources="$(cd "$here/../../../resources" && pwd)"
for tool in xvfb-run xdotool import convert; do
    command -v $tool >/dev/null || { echo "needs $tool"; exit 77; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The sample document, and an album big enough that the quick comic's
# progress stays up long enough to be seen.
"$bin/make-sample-comic" "$work/sample" "" >/dev/null || exit 1
"$bin/panelora-cli" resave "$work/sample/ComicData.pac" "$work/Holiday by the sea.comicdoc" >/dev/null || exit 1
mkdir -p "$work/album/Holiday"
convert -size 1600x1067 plasma:fractal "$work/album/one.png"
for i in $(seq 1 30); do cp "$work/album/one.png" "$work/album/Holiday/photo $i.png"; done
rm "$work/album/one.png"
# A heavy document: the splash stays up while it loads.
"$bin/panelora-cli" quick --pictures "$work/album/Holiday" --seed 1 "$work/heavy.comicdoc" >/dev/null 2>&1

code_of() {
    case "$1" in
    English) echo ENU ;; German) echo DEU ;; Spanish) echo ESP ;;
    French) echo FRA ;; Italian) echo ITA ;; Dutch) echo NLD ;;
    esac
}

cat >"$work/session.sh" <<'INNER'
#!/bin/sh
set -u
prog="$1"; work="$2"; shots="$3"; language="$4"; full="$5"; res="$6"
session="$(mktemp -d "$work/session.XXXXXX")"
mkdir -p "$session/home/Pictures" "$session/runtime" "$session/state"
chmod 700 "$session/runtime"
cp -r "$work/album/Holiday" "$session/home/Pictures/"
export HOME="$session/home" XDG_RUNTIME_DIR="$session/runtime" XDG_STATE_HOME="$session/state"
unset QT_QPA_PLATFORM
mkdir -p "$shots"

# A text of the language: strings.xml, else Localizable.strings.
text() {
    t="$(sed -n "s/.*<string name=\"$1\">\([^<]*\)<.*/\1/p" "$res/$language/strings.xml" | head -1)"
    [ -n "$t" ] || t="$(sed -n "s/^\"$1\" = \"\(.*\)\";\$/\1/p" "$res/$language/Localizable.strings.utf8" | head -1)"
    printf '%s' "$t" | sed 's/&amp;//g; s/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g'
}
# The key xdotool presses for the mnemonic of a menu title or item.
mnemonic() {
    m="$(sed -n "s/.*<string name=\"$1\">[^<]*&amp;\([^<]\).*/\1/p" "$res/$language/strings.xml" | head -1)"
    case "$m" in
    ä|Ä) echo adiaeresis ;; ö|Ö) echo odiaeresis ;; ü|Ü) echo udiaeresis ;;
    é|É) echo eacute ;; è|È) echo egrave ;; à|À) echo agrave ;; ó|Ó) echo oacute ;;
    á|Á) echo aacute ;; í|Í) echo iacute ;; ú|Ú) echo uacute ;; ò|Ò) echo ograve ;;
    ì|Ì) echo igrave ;; ù|Ù) echo ugrave ;; ñ|Ñ) echo ntilde ;; ç|Ç) echo ccedilla ;;
    *) echo "$m" | tr 'A-Z' 'a-z' ;;
    esac
}
# Opens a menu and chooses an item (and a sub-menu's item).
choose() {
    xdotool key "alt+$(mnemonic "$1")"
    sleep 0.4
    xdotool key "$(mnemonic "$2")"
    if [ $# -ge 3 ]; then sleep 0.4; xdotool key "$(mnemonic "$3")"; fi
}
shot() { sleep 1; import -window root "$shots/$1.png"; echo "  $1"; }
# The visible windows whose name is exactly the text.
visible() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }
wait_for() { timeout 30 sh -c "until xdotool search --onlyvisible --name '^$1\$' >/dev/null 2>&1; do sleep 0.2; done"; }
wait_gone() { timeout 30 sh -c "while xdotool search --onlyvisible --name '^$1\$' >/dev/null 2>&1; do sleep 0.2; done"; }
focus() { xdotool search --onlyvisible --name "^$1\$" windowfocus --sync 2>/dev/null; sleep 0.3; }
# A dialog by its title: waited for, taken, closed with Escape.
dialog() {
    name="$1"; title="$2"
    if wait_for "$title"; then
        focus "$title"
        shot "$name"
        xdotool key Escape
        wait_gone "$title" || xdotool search --onlyvisible --name "^$title\$" windowclose 2>/dev/null
    else
        echo "  $name: no window \"$title\""
        import -window root "$shots/$name-MISSING.png"
        xdotool key Escape
    fi
}

untitled="$(text Untitled)"
sample="Holiday by the sea — Panelora"

# The splash, while the heavy document loads.
if [ -f "$work/heavy.comicdoc" ]; then
    "$prog/panelora" "$work/heavy.comicdoc" >"$session/log0" 2>&1 &
    pid=$!
    # The splash is named after the program (xdotool does not see it as
    # visible: it lacks the state a window manager would set).
    if timeout 30 sh -c "until xdotool search --name '^Panelora\$' >/dev/null 2>&1; do sleep 0.1; done"; then
        sleep 1
        import -window root "$shots/splash.png"; echo "  splash"
    fi
    timeout 60 xdotool search --sync --onlyvisible --name "^heavy — Panelora\$" >/dev/null
    kill -KILL $pid; wait $pid 2>/dev/null
fi

# The sample document.
"$prog/panelora" "$work/Holiday by the sea.comicdoc" >"$session/log" 2>&1 &
pid=$!
timeout 60 xdotool search --sync --name "^$sample\$" >/dev/null || { echo "no window for the sample"; kill $pid; exit 1; }
timeout 30 sh -c "until ! xdotool search --onlyvisible --name '^Panelora\$' >/dev/null 2>&1; do sleep 0.2; done"
focus "$sample"
shot main-window-sample

choose MENU_EDIT ID_OPTIONS; dialog preferences "$(text CPreferencesDialog)"
if [ "$full" = 1 ]; then
    focus "$sample"; choose MENU_VIEW ID_GRID_SPACING; dialog grid-spacing "$(text CGridSpacingDialog)"
    focus "$sample"; choose MENU_PAGE ID_NEW_GRID_PAGE; dialog grid-page "$(text CGridPageDialog)"
    focus "$sample"; choose MENU_PAGE ID_PAGE_FORMAT; dialog page-format "$(text CPageFormatDialog)"
    focus "$sample"; choose MENU_FILE MENU_EXPORT ID_EXPORT_IMAGE; dialog export-pictures "$(text CImageFile_ExporterDialog)"
    focus "$sample"; choose MENU_FILE MENU_EXPORT ID_EXPORT_HTML; dialog export-site "$(text CHTML_ExporterDialog)"
    focus "$sample"; choose MENU_FILE MENU_EXPORT ID_EXPORT_MOVIE; dialog export-movie "$(text CMovie_ExporterDialog)"
    focus "$sample"; choose MENU_FILE MENU_EXPORT ID_EXPORT_EMAIL; dialog export-mail "$(text CEmail_ExporterDialog)"
    focus "$sample"; xdotool key ctrl+p; sleep 2; shot print; xdotool key Escape; sleep 1

    # (The paste-style dialog waits for the inspector's Copy style; the
    # offscreen walk of tests/app shows it.)

    focus "$sample"; choose MENU_HELP ID_APP_ABOUT; sleep 1.5; shot about; xdotool key Escape; sleep 0.5

    # A second window; an edit in it, then closing it asks.
    focus "$sample"; xdotool key ctrl+n
    wait_for "$untitled — Panelora"
    # Without a window manager both would sit at one place.
    xdotool search --onlyvisible --name "^$untitled — Panelora\$" windowmove 180 110
    shot two-windows
    focus "$untitled — Panelora"; choose MENU_PAGE ID_NEW_PAGE; sleep 0.5
    xdotool key ctrl+w; sleep 1.5; shot save-prompt; xdotool key Escape; sleep 0.5

    # The quick comic into a new window, its progress caught while it runs.
    focus "$sample"; choose MENU_FILE ID_QUICK_COMIC
    quick="$(text CQuickComicDialog)"
    if wait_for "$quick"; then
        focus "$quick"
        # The album's folder of holiday pictures, below the album itself.
        xdotool key Down
        shot quick-comic
        xdotool key Return
        if wait_for "$(text 'creating comic')"; then
            sleep 0.3; import -window root "$shots/quick-comic-progress.png"; echo "  quick-comic-progress"
        fi
        timeout 300 sh -c "while xdotool search --onlyvisible --name '^$quick\$' >/dev/null 2>&1; do sleep 0.3; done"
        shot quick-comic-done
    fi

    # Ended by SIGTERM with unsaved work: the next start offers it back.
    kill -TERM $pid; wait $pid
    "$prog/panelora" >"$session/log2" 2>&1 &
    pid=$!
    dialog recovery "$(text CRecoveryDialog)"
    timeout 30 xdotool search --sync --onlyvisible --name " — Panelora\$" >/dev/null
    timeout 30 sh -c "until ! xdotool search --onlyvisible --name '^Panelora\$' >/dev/null 2>&1; do sleep 0.2; done"
    shot main-window-new-comic
fi
kill -KILL $pid 2>/dev/null
wait $pid 2>/dev/null
cp "$session/log" "$shots/program.log"
rm -rf "$session"
INNER
chmod +x "$work/session.sh"

for run in $runs; do
    language="${run%%:*}"
    scale="${run#*:}"; [ "$scale" = "$run" ] && scale=1
    code="$(code_of "$language")"
    [ -n "$code" ] || { echo "unknown language $language"; continue; }
    case "$language" in English|German) full=1 ;; *) full=0 ;; esac
    # The program beside a resource root that says which language to speak.
    prog="$work/program-$code"
    if [ ! -d "$prog" ]; then
        mkdir -p "$prog/Resources"
        ln "$bin/panelora" "$prog/panelora" 2>/dev/null || cp "$bin/panelora" "$prog/panelora"
        for entry in "$bin/Resources"/*; do
            [ "$(basename "$entry")" = language.txt ] || ln -s "$entry" "$prog/Resources/"
        done
        printf '%s' "$code" >"$prog/Resources/language.txt"
    fi
    # The same desktop in logical pixels at every scale (LOOK_SCREEN overrides,
    # e.g. 1280x900 at scale 2 for a small high-density screen).
    screen="${LOOK_SCREEN:-$((1280 * scale))x$((900 * scale))}"
    echo "$language at scale $scale on $screen"
    QT_SCALE_FACTOR="$scale" xvfb-run -a -s "-screen 0 ${screen}x24 -noreset" \
        "$work/session.sh" "$prog" "$work" "$out/$language-${scale}x" "$language" "$full" "$source_resources"
done
