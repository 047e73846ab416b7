#!/usr/bin/env bash
# Installs what is missing, builds the programs (not the tests: scripts/test.sh builds those) and
# starts RADON in the working directory given (default: radon-work beside the sources), where the
# programs keep their data files.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="$root/build-programs"
cmake -S "$root" -B "$build" -G Ninja -DBUILD_TESTING=OFF -DRADON_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
work="${1:-$root/radon-work}"
mkdir -p "$work"
echo "Data files go to $work"
cd "$work"
exec "$build/bin/radon"
