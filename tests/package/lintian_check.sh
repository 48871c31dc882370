#!/usr/bin/env bash
# The Debian package passes lintian with no error and no warning (information
# and pedantic remarks are shown but do not fail). The package is built with
# CPack from the build tree, as package_test.sh builds it.
#   lintian_check.sh CPACK BUILD_DIR LINTIAN
set -euo pipefail
cpack="$1"
build="$2"
lintian="$3"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$dir/out" > "$dir/cpack.log" 2>&1 ||
  { cat "$dir/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$dir"/out/*.deb)
# Information tags are shown too, so a reader sees what lintian noticed.
"$lintian" --display-info --fail-on error,warning "$deb" || { echo "FAIL: lintian reports errors or warnings"; exit 1; }
echo "lintian: $(basename "$deb") has no error and no warning"
