#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the installed tree as a
# user of it would meet it:
#   install_check.sh BUILD_DIR PROBE_SOURCE CXX [FLAGS...]
# the programs run from an unrelated folder and find the installed reference
# axes, the menu entry and the file type are valid, and a screen saver's
# program builds against the hook library with pkg-config alone.
set -euo pipefail
build=$1
probe_source=$2
compiler=$3
shift 3
# What the build compiled with: a sanitizer build's library loads only into a
# program that carries the sanitizer's runtime too.
flags=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail() { echo "install check: $*" >&2; exit 1; }

# Every step below runs: a tool that is missing fails the check instead of
# leaving its step out (scripts/install-deps.sh installs them all).
for tool in cmake readelf pkg-config xvfb-run xauth xdotool desktop-file-validate xmllint; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/praxolin bin/praxolin-convert bin/praxolin-desktop-password bin/praxolin-lock bin/praxolin-saver \
            share/praxolin/praxolin.dat \
            share/applications/praxolin.desktop share/mime/packages/praxolin-object.xml \
            share/thumbnailers/praxolin-convert.thumbnailer \
            share/icons/hicolor/scalable/apps/praxolin.svg share/icons/hicolor/32x32/apps/praxolin.png \
            share/icons/hicolor/48x48/apps/praxolin.png share/icons/hicolor/64x64/apps/praxolin.png \
            share/icons/hicolor/128x128/apps/praxolin.png \
            share/man/man1/praxolin.1.gz share/man/man1/praxolin-convert.1.gz share/man/man1/praxolin-desktop-password.1.gz share/man/man1/praxolin-lock.1.gz share/man/man1/praxolin-saver.1.gz \
            share/doc/praxolin/copyright share/doc/praxolin/changelog.gz \
            share/doc/praxolin/examples/cube.lnz include/tuvix/tuvix.h; do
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

# A screen saver's program, built with what pkg-config says.
export PKG_CONFIG_PATH="$libdir/pkgconfig"
# shellcheck disable=SC2046
"$compiler" -std=c++20 "${flags[@]}" -o "$work/probe" "$probe_source" $(pkg-config --cflags --libs tuvix) \
  -DMODULE_DIR="\"$(pkg-config --variable=moduledir tuvix)\"" || fail "the probe does not build with pkg-config"
"$work/probe" || fail "the probe did not find the library's eight exports"
echo "installed tree checked in $prefix"
