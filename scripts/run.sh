#!/usr/bin/env bash
# Sets up the machine, builds the project and starts the editor in a real
# window:  scripts/run.sh [file.lnz]
#
# The editor reads praxolin.dat (the reference axes) and saver.ini (its saved
# window position) from its current folder, so it runs in build/run, which
# holds a copy of data/praxolin.dat; a relative file name is made absolute
# first, so it still names the file it named here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

file=()
if (($# > 0)); then
  file=("$(realpath -m -- "$1")")
fi

cd "$root"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target praxolin

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  cat >&2 <<'MSG'
There is no display to open the editor's window on (DISPLAY is not set).
Run it on a desktop session, or in a virtual X server:
  xvfb-run -a scripts/run.sh [file.lnz]
MSG
  exit 1
fi

mkdir -p build/run
cp data/praxolin.dat build/run/praxolin.dat
cd build/run
exec ../editor/praxolin "${file[@]}"
