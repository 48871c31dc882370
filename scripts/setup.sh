#!/usr/bin/env bash
# Installs the Debian packages that TALVORN needs to build, run and test, when
# they are missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-serialport-dev libqt6opengl6-dev qt6-qpa-plugins
  qt6-tools-dev qt6-l10n-tools
  libgtest-dev libbenchmark-dev libftdi1-dev libudev-dev
  clang libclang-rt-14-dev
  xvfb xauth dbus-daemon at-spi2-core python3-pyatspi
  librsvg2-bin dpkg-dev file desktop-file-utils appstream python3 scdoc lintian
  shared-mime-info clang-format
  g++-mingw-w64-x86-64-posix wine wine64 nsis icoutils x11-utils x11-apps unzip
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
