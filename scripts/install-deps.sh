#!/usr/bin/env bash
# Installs the Debian packages the suite needs to build and test, if any are missing.
set -euo pipefail

packages=(g++ cmake ninja-build pkg-config libgtest-dev libncurses-dev libpng-dev libbenchmark-dev libhypre-dev nlohmann-json3-dev libcli11-dev libcpp-httplib-dev libeigen3-dev libssl-dev tmux libsdl2-dev libx11-dev xvfb chromium)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
