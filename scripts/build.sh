#!/usr/bin/env bash
# Builds the suite into the given directory (default: build) with warnings as errors.
# Further arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
cmake -S . -B "$dir" -G Ninja -DRADON_WERROR=ON "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
