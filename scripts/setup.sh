#!/usr/bin/env bash
# Installs the Debian packages the project needs (only when some are missing) and builds it.
# Run by a user other than root, it needs no root once the packages are there; when some are
# missing it names them and the command to run as root, and stops.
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
  if [ "$(id -u)" -ne 0 ]; then
    # Installing needs root, and a plain Debian has no sudo: say what is missing and how to get it.
    echo "setup: these Debian packages are missing: ${missing[*]}" >&2
    echo "setup: install them as root (for example through su -), then run this script again:" >&2
    echo "    apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Compiler-cache entries name sources relative to the checkout, so a second clone or worktree of
# the project reuses what the first compiled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR=1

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
