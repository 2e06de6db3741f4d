#!/usr/bin/env bash
# Sets up the machine, builds everything twice and runs every test:
#   build/           g++, Release (as most users build it): the whole suite, and
#                    the benchmarks built optimised
#   build-sanitize/  clang with AddressSanitizer and UndefinedBehaviorSanitizer:
#                    the whole suite again, plus the fuzz targets on their corpus
# Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1

echo "== g++ build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DWARNINGS_AS_ERRORS=ON
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --timeout 600

echo "== clang build with AddressSanitizer, UndefinedBehaviorSanitizer and the fuzz targets"
CC=clang CXX=clang++ cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DWARNINGS_AS_ERRORS=ON \
  -DSANITIZE=ON -DFUZZ=ON -DBENCH=OFF
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize -j"$jobs" --timeout 900

echo "All tests passed."
