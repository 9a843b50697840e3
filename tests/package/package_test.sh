#!/bin/sh
# Builds the Debian package from the build tree into a scratch folder, checks its files and
# declared dependencies, unpacks it into a scratch root and runs the unpacked quorvel-cli.
#   package_test.sh BUILD_DIR
set -eu
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package_test: $*" >&2; exit 1; }

cpack -G DEB -B "$scratch/out" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$scratch"/out/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb made"

dpkg-deb -c "$deb" >"$scratch/files"
for f in ./usr/bin/quorvel ./usr/bin/quorvel-cli ./usr/share/applications/quorvel.desktop \
         ./usr/share/icons/hicolor/48x48/apps/quorvel.png ./usr/share/icons/hicolor/256x256/apps/quorvel.png \
         "./usr/share/quorvel/help/Quorvel Manual.html" ./usr/share/quorvel/help/images/stored-data-logs.png \
         ./usr/lib/systemd/user/quorvel-sync@.service ./usr/share/doc/quorvel/README.md; do
  grep -qF " $f" "$scratch/files" || fail "the package lacks $f"
done
grep -q '\.so\|\.a$\|_test\|bench_' "$scratch/files" && fail "the package holds build parts: $(grep '\.so\|\.a$\|_test\|bench_' "$scratch/files")"

dpkg-deb -I "$deb" >"$scratch/info"
depends=$(sed -n 's/^ Depends: //p' "$scratch/info")
[ -n "$depends" ] || fail "no Depends field"
for lib in libqt6widgets6 libqt6charts6 libcurl4 libodbc2 libpugixml1v5 qt6-qpa-plugins xdg-utils; do
  echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
done
grep -q '^ Package: quorvel$' "$scratch/info" || fail "package name"

dpkg-deb -x "$deb" "$scratch/root"
grep -q '^ExecStart=quorvel-cli ' "$scratch/root/usr/lib/systemd/user/quorvel-sync@.service" ||
  fail "the service unit does not start quorvel-cli from the search path"
for program in quorvel quorvel-cli; do
  readelf -d "$scratch/root/usr/bin/$program" | grep -E 'RPATH|RUNPATH' && fail "$program keeps a build path"
done
env -u LD_LIBRARY_PATH "$scratch/root/usr/bin/quorvel-cli" --help >"$scratch/help" 2>&1 ||
  { cat "$scratch/help" >&2; fail "the unpacked quorvel-cli --help failed"; }
grep -q 'export' "$scratch/help" || fail "quorvel-cli --help does not list export"
echo "package_test: $(basename "$deb") ok"
