#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the installed tree as a
# user of it would meet it:
#   install_check.sh BUILD_DIR
# the programs run from an unrelated folder and find the installed reference
# axes, the menu entry and the file type are valid, the screen saver is where
# xscreensaver and the screen-saver menus look for it, and the installed
# screen saver locks the desktop through the installed hook library.
set -euo pipefail
build=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail() { echo "install check: $*" >&2; exit 1; }

# Every step below runs: a tool that is missing fails the check instead of
# leaving its step out (scripts/install-deps.sh installs them all).
for tool in cmake readelf xvfb-run xauth xdotool desktop-file-validate xmllint; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/praxolin bin/praxolin-convert bin/praxolin-desktop-password bin/praxolin-lock bin/praxolin-saver \
            share/praxolin/praxolin.dat \
            share/applications/praxolin.desktop share/mime/packages/praxolin-object.xml \
            share/xscreensaver/config/praxolin-saver.xml share/applications/screensavers/praxolin-saver.desktop \
            share/thumbnailers/praxolin-convert.thumbnailer \
            share/icons/hicolor/scalable/apps/praxolin.svg share/icons/hicolor/32x32/apps/praxolin.png \
            share/icons/hicolor/48x48/apps/praxolin.png share/icons/hicolor/64x64/apps/praxolin.png \
            share/icons/hicolor/128x128/apps/praxolin.png \
            share/man/man1/praxolin.1.gz share/man/man1/praxolin-convert.1.gz share/man/man1/praxolin-desktop-password.1.gz share/man/man1/praxolin-lock.1.gz share/man/man1/praxolin-saver.1.gz \
            share/doc/praxolin/copyright share/doc/praxolin/changelog.gz \
            share/doc/praxolin/examples/cube.lnz; do
  [[ -f "$prefix/$file" ]] || fail "$file is not installed"
done
# The scalable icon is a drawing of lines, not a grid of pixel squares.
svg_icon="$prefix/share/icons/hicolor/scalable/apps/praxolin.svg"
xmllint --noout "$svg_icon" || fail "the scalable icon is no well-formed SVG"
[[ $(grep -c '<line ' "$svg_icon") -ge 10 ]] || fail "the scalable icon has no lines drawn"
! grep -q '<rect' "$svg_icon" || fail "the scalable icon is a grid of squares"
libdir=$(find "$prefix" -name 'libtuvix.so.1' -printf '%h\n' | head -n 1)
[[ -n "$libdir" ]] || fail "libtuvix.so.1 is not installed"
readelf -d "$libdir/libtuvix.so.1" | grep -q 'SONAME.*\[libtuvix.so.1\]' || fail "libtuvix.so.1 has no SONAME libtuvix.so.1"

# The converter from an unrelated folder: a picture needs the reference axes,
# which only the installed copy can give there.
mkdir "$work/elsewhere"
cd "$work/elsewhere"
"$prefix/bin/praxolin-convert" "$prefix/share/doc/praxolin/examples/cube.lnz" cube.svg \
  || fail "praxolin-convert did not find the installed reference axes"
grep -q '#ff00ff' cube.svg || fail "the picture has no pink X axis"

# The screen saver from the same folder, for a user without objects of their
# own: it shows the installed examples, which only their installed place
# beside the program can give there.
QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$work/data" "$prefix/bin/praxolin-saver" --frames 1 --frame-out saver.png \
  || fail "praxolin-saver did not find the installed examples"
[[ -s saver.png ]] || fail "praxolin-saver wrote no frame"

# The saver as xscreensaver finds it: a link in its hack folder that leads to
# the installed program, which then still finds the examples beside itself.
hack="$prefix/libexec/xscreensaver/praxolin-saver"
[[ -L "$hack" ]] || fail "libexec/xscreensaver/praxolin-saver is not a link"
[[ $(readlink -f "$hack") == $(readlink -f "$prefix/bin/praxolin-saver") ]] \
  || fail "libexec/xscreensaver/praxolin-saver does not lead to bin/praxolin-saver"
QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$work/data" "$hack" --frames 1 --frame-out hack.png \
  || fail "praxolin-saver did not run as an xscreensaver hack"

# Its page for xscreensaver-settings names it, and each option there, at its
# default (a folder: the examples), is one the program takes.
config="$prefix/share/xscreensaver/config/praxolin-saver.xml"
xmllint --noout "$config" || fail "the xscreensaver settings file is not well-formed XML"
[[ $(xmllint --xpath 'string(/screensaver/@name)' "$config") == praxolin-saver ]] \
  || fail "the xscreensaver settings file does not name praxolin-saver"
[[ $(xmllint --xpath 'string(/screensaver/@_label)' "$config") == "Wireframe objects" ]] \
  || fail "the xscreensaver settings file is not labelled Wireframe objects"
options=$(xmllint --xpath 'count(//*[@arg])' "$config")
((options > 0)) || fail "the xscreensaver settings file offers no option"
for ((i = 1; i <= options; i++)); do
  arg=$(xmllint --xpath "string((//*[@arg])[$i]/@arg)" "$config")
  value=$(xmllint --xpath "string((//*[@arg])[$i]/@default)" "$config")
  [[ -n $value ]] || value="$prefix/share/doc/praxolin/examples"
  # shellcheck disable=SC2086 # the option and its value are two words
  QT_QPA_PLATFORM=offscreen "$prefix/bin/praxolin-saver" ${arg//%/$value} --frames 1 --frame-out option.png \
    || fail "praxolin-saver does not take the settings file's option '${arg//%/$value}'"
done

# Its screen-saver menu entry is valid. The category Screensaver is
# reserved and no main one, which desktop-file-validate hints at, as for
# each of Debian's own hacks; nothing else may be said.
entry="$prefix/share/applications/screensavers/praxolin-saver.desktop"
out=$(desktop-file-validate "$entry" 2>&1) || fail "screen-saver entry: $out"
out=$(grep -v 'does not contain a registered main category' <<<"$out" || true)
[[ -z "$out" ]] || fail "screen-saver entry: $out"
[[ -x "$prefix/bin/$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")" ]] \
  || fail "the screen-saver entry does not run the installed praxolin-saver"

# The editor from the same folder, in a real X server: its main window is
# shown only once the reference axes are read (without them only an error
# box would appear).
cat > "$work/editor.sh" <<SCRIPT
#!/usr/bin/env bash
QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" "$prefix/bin/praxolin" &
pid=\$!
for _ in \$(seq 100); do
  if xdotool search --onlyvisible --name '^Wireframe Object Editor' >/dev/null 2>&1; then
    kill \$pid; exit 0
  fi
  sleep 0.1
done
kill \$pid; exit 1
SCRIPT
chmod +x "$work/editor.sh"
xvfb-run -a "$work/editor.sh" || fail "praxolin did not show its window from an unrelated folder"

out=$(desktop-file-validate "$prefix/share/applications/praxolin.desktop" 2>&1) || fail "desktop entry: $out"
[[ -z "$out" ]] || fail "desktop entry: $out"
xmllint --noout "$prefix/share/mime/packages/praxolin-object.xml" || fail "the MIME type is not well-formed XML"

# The installed saver as the lock screen, from the same folder: it loads the
# installed TUVIX (found on its run path, wherever the tree lies), locks the
# desktop with the password set by the installed praxolin-desktop-password,
# and ends once the password is typed at the lock's prompt.
mkdir -m 700 "$work/lock" "$work/lock/config" "$work/lock/runtime"
cat > "$work/lock.sh" <<SCRIPT
#!/usr/bin/env bash
export PRAXOLIN_DESKTOP_PROFILE="$work/lock/config/desktop.ini" XDG_RUNTIME_DIR="$work/lock/runtime"
export QT_QPA_PLATFORM=xcb TUVIX_AREA_NAME=install-check
printf 'install check\ninstall check\n' | "$prefix/bin/praxolin-desktop-password" >/dev/null || exit 2
"$prefix/bin/praxolin-saver" --lock "$prefix/share/doc/praxolin/examples/cube.lnz" 2>"$work/lock/saver.err" &
pid=\$!
for _ in \$(seq 100); do
  xdotool search --onlyvisible --name '^praxolin-lock\$' >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool type 'install check' && xdotool key Return
for _ in \$(seq 100); do
  if ! kill -0 \$pid 2>/dev/null; then wait \$pid; exit; fi
  sleep 0.1
done
kill \$pid; exit 3
SCRIPT
chmod +x "$work/lock.sh"
xvfb-run -a "$work/lock.sh" || fail "the installed praxolin-saver --lock did not lock and unlock: $(cat "$work/lock/saver.err")"

echo "installed tree checked in $prefix"
