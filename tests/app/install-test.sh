#!/bin/sh
# Installs the build into a staging folder, runs the installed panelora-cli
# through its link in a bare environment, checks the document type, then
# uninstalls and expects no file left.
set -eu
build="$1"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
prefix="$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")"
root="$stage$prefix"

DESTDIR="$stage" cmake --install "$build" >/dev/null
test -L "$root/bin/panelora-cli"
test -x "$root/lib/panelora/panelora-cli"
test -f "$root/lib/panelora/Resources/Images/icon.png"
grep -q "^Exec=$prefix/bin/panelora %F$" "$root/share/applications/panelora.desktop"
grep -q "^Exec=$prefix/bin/panelora-cli thumbnail %i %o --size %s$" "$root/share/thumbnailers/panelora.thumbnailer"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/share/applications/panelora.desktop"
fi
test -f "$root/share/icons/hicolor/48x48/mimetypes/application-x-panelora-comic.png"
test -f "$root/share/icons/hicolor/scalable/apps/panelora.svg"

# A document made by the installed tool, thumbnailed as a file manager would.
mkdir -p "$stage/work"
printf '%s' '<comic><attributes><setting name="pageSize">{300, 200}</setting></attributes><pages><element type="page" oid="p1"><style name=""/><elements/></element></pages></comic>' >"$stage/work/c.xml"
env -i TMPDIR="$stage/work" "$root/bin/panelora-cli" resave "$stage/work/c.xml" "$stage/work/c.comicdoc"
env -i TMPDIR="$stage/work" "$root/bin/panelora-cli" thumbnail "$stage/work/c.comicdoc" "$stage/work/thumb" --size 96
head -c 8 "$stage/work/thumb" | od -An -c | grep -q 'P   N   G'
head -c 8 "$stage/work/c.comicdoc" | grep -q '^pXnA0001$'

if command -v update-mime-database >/dev/null; then
    update-mime-database "$root/share/mime"
    grep -q '^application/x-panelora-comic$' "$root/share/mime/types"
    grep -q 'application/x-panelora-comic:\*\.comicdoc' "$root/share/mime/globs"
    # The caches it made are no installed files.
    find "$root/share/mime" -mindepth 1 -maxdepth 1 ! -name packages -exec rm -rf {} +
fi

DESTDIR="$stage" cmake --build "$build" --target uninstall >/dev/null
left="$(find "$stage$prefix" -type f -o -type l)"
if [ -n "$left" ]; then
    echo "left after uninstall:"; echo "$left"; exit 1
fi
echo "installed, used and removed"
