#!/usr/bin/env bash
# The .mss file type: the shared-mime-info definition builds into a MIME
# database that gives *.mss files its type, and the launcher entry declares
# that type and takes the file it is given.
#   mime_type_check.sh MIME_XML DESKTOP_FILE
set -euo pipefail
xml="$1"
desktop="$2"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$xml")
[ -n "$type" ] || fail "no mime-type in $xml"
mkdir -p "$dir/mime/packages"
cp "$xml" "$dir/mime/packages/"
out=$(XDG_DATA_HOME="$dir" XDG_DATA_DIRS="$dir" update-mime-database "$dir/mime" 2>&1) || { echo "$out"; fail "update-mime-database"; }
[ -z "$out" ] || { echo "$out"; fail "update-mime-database complained"; }
grep -q ":$type:\*\.mss$" "$dir/mime/globs2" || { cat "$dir/mime/globs2"; fail "*.mss does not give $type"; }

grep -qx "MimeType=\(.*;\)\?$type;.*" "$desktop" || fail "the launcher entry does not declare $type"
grep -qE '^Exec=talvorn( .*)? %[fF]( |$)' "$desktop" || fail "the launcher entry does not pass the file"
echo "*.mss is $type, opened by $(sed -n 's/^Exec=//p' "$desktop")"
