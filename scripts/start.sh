#!/usr/bin/env bash
# Installs what is missing, builds, and starts RADON in the working directory given
# (default: ./radon-work beside the sources), where the programs keep their data files.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build
work="${1:-$root/radon-work}"
mkdir -p "$work"
echo "Data files go to $work"
cd "$work"
exec "$root/build/bin/radon"
