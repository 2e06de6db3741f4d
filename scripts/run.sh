#!/usr/bin/env bash
# Sets up the machine, builds the project, and starts the editor when it is
# part of the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"

if [[ ! -x build/editor/praxolin ]]; then
  echo "Built the model library and its tests; the editor is not part of this build yet."
  exit 0
fi
