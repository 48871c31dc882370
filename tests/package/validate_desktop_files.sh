#!/usr/bin/env bash
# The launcher entry and the AppStream metainfo pass their validators; a warning
# counts as a failure, hints and pedantic remarks do not. The metainfo is
# validated with the network allowed: it names no address that must answer.
#   validate_desktop_files.sh DESKTOP_FILE METAINFO_FILE
set -euo pipefail
out=$(desktop-file-validate "$1" 2>&1) || { echo "$out"; exit 1; }
[ -n "$out" ] && echo "$out"
if grep -qE "^[^:]+: (error|warning):" <<< "$out"; then exit 1; fi
appstreamcli validate "$2"
