#!/usr/bin/env bash
# The Debian package, as a user would get it: built with CPack from the build
# tree (no second build), unpacked into a scratch root, its files and control
# data checked, and the unpacked program started on the offscreen platform,
# where it must show its main window and find its help page.
#   package_test.sh CPACK BUILD_DIR
set -euo pipefail
cpack="$1"
build="$2"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$dir/out" > "$dir/cpack.log" 2>&1 ||
  { cat "$dir/cpack.log"; fail "cpack"; }
debs=("$dir"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb, got: ${debs[*]}"
deb="${debs[0]}"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# Control data: computed library dependencies plus the window-system plugins
# and the help page's opener, and the udev steps.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for d in libqt6widgets6 libqt6serialport6 libftdi1-2 libudev1 qt6-qpa-plugins xdg-utils; do
  [[ "$depends" == *"$d"* ]] || fail "Depends lacks $d"
done
dpkg-deb -e "$deb" "$dir/control"
for script in postinst postrm; do
  [ -x "$dir/control/$script" ] || fail "no executable $script"
  sh -n "$dir/control/$script" || fail "$script does not parse"
  grep -q "udevadm control --reload-rules" "$dir/control/$script" || fail "$script does not reload udev rules"
done
# Run with a udevadm that says where it was called: it is called where udev
# runs (its control socket is there) and nowhere else, and the scripts say
# nothing of their own.
mkdir "$dir/fakebin"
printf '#!/bin/sh\necho "udevadm $*" >> "%s"\necho "Failed to send reload request" >&2\nexit 1\n' \
  "$dir/udevadm.calls" > "$dir/fakebin/udevadm"
chmod +x "$dir/fakebin/udevadm"
for run in "postinst configure" "postrm remove"; do
  set -- $run
  rm -f "$dir/udevadm.calls"
  said=$(PATH="$dir/fakebin:$PATH" sh "$dir/control/$1" "$2" 2>&1) || fail "$1 $2 failed"
  if [ -S /run/udev/control ]; then
    [ -s "$dir/udevadm.calls" ] || fail "$1 $2 did not reload udev rules where udev runs"
  else
    [ ! -e "$dir/udevadm.calls" ] || fail "$1 $2 called udevadm without a running udev"
    [ -z "$said" ] || fail "$1 $2 printed without a running udev: $said"
  fi
done

root="$dir/root"
dpkg-deb -x "$deb" "$root"
id=ro.vemora.talvorn
for f in usr/bin/talvorn usr/bin/talvorn-panel-sim usr/bin/talvorn-mss usr/lib/talvorn/talvorn \
         usr/share/man/man1/talvorn.1.gz usr/share/man/man1/talvorn-mss.1.gz \
         usr/share/man/man1/talvorn-panel-sim.1.gz usr/share/doc/talvorn/copyright \
         usr/share/doc/talvorn/changelog.Debian.gz \
         usr/lib/talvorn/Ajutor/TALVORN.htm usr/lib/udev/rules.d/70-talvorn.rules \
         usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
         usr/share/mime/packages/$id.xml \
         usr/share/icons/hicolor/scalable/apps/$id.svg \
         usr/share/icons/hicolor/48x48/apps/$id.png usr/share/icons/hicolor/256x256/apps/$id.png; do
  [ -e "$root/$f" ] || fail "missing /$f"
done
[ "$(readlink "$root/usr/bin/talvorn")" = "../lib/talvorn/talvorn" ] || fail "/usr/bin/talvorn is no relative link"
[ "$(head -c 8 "$root/usr/share/icons/hicolor/48x48/apps/$id.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "48x48 icon is no PNG"

# The installed program, started through its link in bin.
report=$(cd "$dir" && env -u TALVORN_ADAPTER_TTY QT_QPA_PLATFORM=offscreen TALVORN_STARTUP_REPORT=1 \
  "$root/usr/bin/talvorn" 2>/dev/null) || { echo "$report"; fail "the unpacked program failed"; }
echo "$report"
grep -qx "window shown: TALVORN V1.0" <<< "$report" || fail "main window not shown"
grep -qx "help page: $root/usr/lib/talvorn/Ajutor/TALVORN.htm (found)" <<< "$report" ||
  fail "help page not found beside the installed program"
"$root/usr/bin/talvorn-panel-sim" --help > /dev/null || fail "talvorn-panel-sim --help"
version=$(dpkg-deb -f "$deb" Version)
[ "$("$root/usr/bin/talvorn" --version)" = "talvorn ${version%-*}" ] || fail "talvorn --version"
[ "$("$root/usr/bin/talvorn-mss" --version)" = "talvorn-mss ${version%-*}" ] || fail "talvorn-mss --version"
zcat "$root/usr/share/doc/talvorn/changelog.Debian.gz" | head -1 | grep -q "^talvorn ($version) " ||
  fail "the changelog's last entry is not version $version"
echo "package test passed"
