#!/usr/bin/env bash
# Builds the Debian package of this build, installs it into a scratch root and runs both
# programs from there: the package must hold everything they need, its dependencies must be
# computed, and the desktop files must be where desktops look for them.
#   package_install_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool not installed"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/pathweave_*.deb)
echo "package: $(basename "$deb")"

# Dependencies come from dpkg-shlibdeps: the C++ runtime and Qt at least.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libstdc++6 libqt6widgets6 libgeographiclib; do
  grep -q "$lib" <<<"$depends" || { echo "FAIL: $lib missing from Depends"; exit 1; }
done

# A scratch root with an empty package database, so dpkg installs as it would on a machine.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-not-root --force-bad-path --log=/dev/null \
  -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; exit 1; }
dpkg --root="$root" -s pathweave | grep -q '^Status: install ok installed' \
  || { echo "FAIL: dpkg does not list the package as installed"; exit 1; }

for f in usr/bin/logsplit usr/bin/Pathweave usr/share/applications/pathweave.desktop \
         usr/share/mime/packages/pathweave.xml usr/share/icons/hicolor/scalable/apps/pathweave.svg \
         usr/share/icons/hicolor/48x48/apps/pathweave.png \
         usr/share/pathweave/examples/guichet_climb_dmm.txt; do
  [ -e "$root/$f" ] || { echo "FAIL: $f not installed"; exit 1; }
done
grep -q '^MimeType=application/x-pathweave-project;' "$root/usr/share/applications/pathweave.desktop" \
  || { echo "FAIL: the desktop file declares no project MIME type"; exit 1; }

# The installed programs at work: split the installed example log, build a project over
# its segment files and render it.
cp "$root/usr/share/pathweave/examples/guichet_climb_dmm.txt" "$work/"
(cd "$work" && "$root/usr/bin/logsplit" guichet_climb_dmm.txt) | tee "$work/logsplit.out"
grep -q "Conversion completed" "$work/logsplit.out" || { echo "FAIL: logsplit"; exit 1; }
segs=("$work"/guichet_climb_dmm_*_0.seg)
[ ${#segs[@]} -eq 3 ] || { echo "FAIL: expected 3 segment files, got ${#segs[@]}"; exit 1; }
"$build/tests/app/pathweave_testdata" project "$work/p.gpr" --relative "${segs[@]}"
QT_QPA_PLATFORM=offscreen "$root/usr/bin/Pathweave" --render="$work/p.png" --size=320x240 "$work/p.gpr"
[ -s "$work/p.png" ] || { echo "FAIL: no picture rendered"; exit 1; }
echo "installed programs ran from $root"
