#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs every test; then runs the
# tests once more in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/install-deps.sh
jobs=$(nproc)

scripts/build.sh build
ctest --test-dir build --output-on-failure --timeout 300 -j "$jobs"

scripts/build.sh build-sanitize -DRADON_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DRADON_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure --timeout 600 -j "$jobs"
