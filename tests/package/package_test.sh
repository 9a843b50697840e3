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
         ./usr/lib/systemd/user/quorvel-sync@.service ./usr/share/doc/quorvel/README.md \
         ./usr/share/doc/quorvel/copyright ./usr/share/doc/quorvel/changelog.gz \
         ./usr/share/man/man1/quorvel.1.gz ./usr/share/man/man1/quorvel-cli.1.gz; do
  grep -qF " $f" "$scratch/files" || fail "the package lacks $f"
done
grep -q '\.so\|\.a$\|_test\|bench_' "$scratch/files" && fail "the package holds build parts: $(grep '\.so\|\.a$\|_test\|bench_' "$scratch/files")"

dpkg-deb -I "$deb" >"$scratch/info"
depends=$(sed -n 's/^ Depends: //p' "$scratch/info")
[ -n "$depends" ] || fail "no Depends field"
for lib in libqt6widgets6 libcurl4 libodbc2 libpugixml1v5 qt6-qpa-plugins xdg-utils; do
  echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib: $depends"
done
grep -q '^ Package: quorvel$' "$scratch/info" || fail "package name"
maintainer=$(sed -n 's/^ Maintainer: //p' "$scratch/info")
[ "$maintainer" = "Quorvel developers <quorvel-dev@users.noreply.invalid>" ] || fail "Maintainer: $maintainer"
version=$(sed -n 's/^ Version: //p' "$scratch/info")

dpkg-deb -x "$deb" "$scratch/root"
doc="$scratch/root/usr/share/doc/quorvel"
head -n 1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  fail "copyright is not in Debian's machine-readable format"
# The changelog's newest entry is this package's version, signed by its maintainer.
gzip -dc "$doc/changelog.gz" >"$scratch/changelog" || fail "changelog.gz is not gzip"
head -n 1 "$scratch/changelog" | grep -qF "quorvel ($version) " ||
  fail "the changelog's newest entry is not version $version: $(head -n 1 "$scratch/changelog")"
grep -m 1 '^ -- ' "$scratch/changelog" | grep -qF " -- $maintainer  " || fail "the changelog entry is not signed by $maintainer"
# The manual pages: this version, no roff warnings, and quorvel-cli's lists every command it has.
man1="$scratch/root/usr/share/man/man1"
for page in quorvel quorvel-cli; do
  gzip -dc "$man1/$page.1.gz" >"$scratch/$page.1" || fail "$page.1.gz is not gzip"
  grep '^\.TH ' "$scratch/$page.1" | grep -qF "Quorvel $version" || fail "$page.1 does not name version $version"
  if command -v groff >/dev/null 2>&1; then
    groff -man -Tutf8 -ww -z "$scratch/$page.1" >"$scratch/groff" 2>&1 || true
    [ -s "$scratch/groff" ] && fail "$page.1: $(cat "$scratch/groff")"
  fi
done
env -u LD_LIBRARY_PATH "$scratch/root/usr/bin/quorvel-cli" --help 2>/dev/null |
  sed -n '/^commands:/,$p' | sed -n 's/^  \([a-z-]*\) .*/\1/p' >"$scratch/commands"
[ -s "$scratch/commands" ] || fail "quorvel-cli --help lists no commands"
tr -d '\\' <"$scratch/quorvel-cli.1" >"$scratch/quorvel-cli.plain"
while read -r command; do
  grep -qE "^\.BI? $command( |\$)" "$scratch/quorvel-cli.plain" || fail "quorvel-cli.1 does not describe $command"
done <"$scratch/commands"
grep -q '^ExecStart=quorvel-cli ' "$scratch/root/usr/lib/systemd/user/quorvel-sync@.service" ||
  fail "the service unit does not start quorvel-cli from the search path"
unit="$scratch/root/usr/lib/systemd/user/quorvel-sync@.service"
for line in 'LimitCORE=0' 'SystemCallFilter=@system-service' 'RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6' \
            'RestrictNamespaces=yes' 'NoNewPrivileges=yes' 'Environment=QUORVEL_ENV_FILE='; do
  grep -q "^$line" "$unit" || fail "the service unit lacks $line"
done
# A user manager has no network-online.target; the file-system sandbox kept the service from
# writing a SQLite database or a settings file in the home folder (the manual's setups).
for option in 'After=network-online.target' 'Wants=network-online.target' 'ProtectHome=' 'PrivateTmp=' \
              'ProtectSystem=strict' 'ReadWritePaths='; do
  grep -q "^$option" "$unit" && fail "the service unit has $option"
done
if command -v systemd-analyze >/dev/null 2>&1; then
  # Only the unit's own faults count: the program is not on this machine's search path.
  # A user manager needs a session (a runtime folder); without one only the unit's syntax is
  # checked, by the system manager's reading of it.
  # Its Documentation= manual page is looked up among the unpacked ones (MANPATH).
  export MANPATH="$scratch/root/usr/share/man"
  systemd-analyze verify --user "$unit" >"$scratch/verify" 2>&1 ||
    systemd-analyze verify "$unit" >"$scratch/verify" 2>&1 || true
  grep -v -e 'Command quorvel-cli is not executable' -e 'Failed to ' -e 'AssertPathExists' "$scratch/verify" | grep . &&
    fail "systemd-analyze verify: $(cat "$scratch/verify")"
fi
# Debian's hardening on the installed programs: full RELRO (BIND_NOW), a stack protector,
# checked libc calls (_FORTIFY_SOURCE), and the control-flow protection notes (IBT, SHSTK).
for program in quorvel quorvel-cli; do
  binary="$scratch/root/usr/bin/$program"
  readelf -d "$binary" | grep -E 'RPATH|RUNPATH' && fail "$program keeps a build path"
  readelf -d "$binary" | grep -q 'BIND_NOW' || fail "$program is not linked with -z now"
  readelf -lW "$binary" | grep -q 'GNU_RELRO' || fail "$program has no RELRO segment"
  readelf -h "$binary" | grep -q 'DYN' || fail "$program is not position independent"
  readelf --dyn-syms -W "$binary" >"$scratch/syms"
  grep -q '__stack_chk_fail' "$scratch/syms" || fail "$program has no stack protector"
  grep -q '__[a-z_]*_chk@' "$scratch/syms" || fail "$program has no checked libc calls (_FORTIFY_SOURCE)"
  # The linker keeps the notes only when every input has them: where the C library's start
  # files lack them (Debian 12), no program can have them, and the compile flag is all there is.
  crt=$(cc -print-file-name=crt1.o 2>/dev/null || true)
  if [ "$(uname -m)" = x86_64 ] && [ -f "$crt" ] && readelf -nW "$crt" | grep -q 'IBT, SHSTK'; then
    readelf -nW "$binary" | grep -q 'IBT, SHSTK' || fail "$program lacks the IBT and SHSTK notes (-fcf-protection)"
  fi
done
env -u LD_LIBRARY_PATH "$scratch/root/usr/bin/quorvel-cli" --help >"$scratch/help" 2>&1 ||
  { cat "$scratch/help" >&2; fail "the unpacked quorvel-cli --help failed"; }
grep -q 'export' "$scratch/help" || fail "quorvel-cli --help does not list export"
echo "package_test: $(basename "$deb") ok"
