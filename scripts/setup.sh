#!/usr/bin/env bash
# Installs the Debian packages the project needs (only when some are missing) and builds it.
#   scripts/setup.sh            packages + release build in build/
#   scripts/setup.sh --sanitize packages + release build + sanitizer build in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."

want_sanitize=0
[ "${1:-}" = "--sanitize" ] && want_sanitize=1

mapfile -t packages < <(grep -v -E '^\s*(#|$)' scripts/packages.txt)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
jobs=$(nproc)

configure_and_build() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WERROR=$werror "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

configure_and_build build
if [ $want_sanitize -eq 1 ]; then
  configure_and_build build-asan -DQUORVEL_SANITIZE=ON -DQUORVEL_BUILD_BENCHMARKS=OFF
fi
