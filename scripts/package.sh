#!/usr/bin/env bash
# Builds the Debian package of TALVORN: installs what is missing, builds the
# default preset, packs what it installs (CPack, DEB) and prints the package's
# path. Install it with: sudo apt install ./build/package/talvorn_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh default
rm -rf build/package
cpack -G DEB --config build/default/CPackConfig.cmake -B build/package > build/cpack.log 2>&1 ||
  { cat build/cpack.log; exit 1; }
rm -rf build/package/_CPack_Packages
ls "$PWD"/build/package/*.deb
