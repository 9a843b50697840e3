#!/usr/bin/env bash
# Sets everything up and runs the program on its embedded default: the demo WITSML store on
# loopback (HTTPS, private CA, user "demo", password "demo") and the window pointed at it.
#   QUORVEL_STORE_PORT  port of the demo store (default 8443)
# Without a display it starts a virtual one (Xvfb :99) so the window can still be captured.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

root=$PWD
bin=$root/build/bin
state=$root/build/demo-store
port=${QUORVEL_STORE_PORT:-8443}
mkdir -p "$state"
rm -f "$state/ready.json"

python3 tools/teststore/teststore.py --data tools/teststore/data/demo --state-dir "$state" \
  --host 127.0.0.1 --port "$port" >"$state/store.log" 2>&1 &
store_pid=$!
pids=("$store_pid")
cleanup() { kill "${pids[@]}" 2>/dev/null || true; }
trap cleanup EXIT

for _ in $(seq 1 100); do
  [ -f "$state/ready.json" ] && break
  kill -0 "$store_pid" 2>/dev/null || { cat "$state/store.log"; exit 1; }
  sleep 0.1
done
[ -f "$state/ready.json" ] || { echo "run: the demo store did not start"; cat "$state/store.log"; exit 1; }

# The demo store's address and private CA go into the settings file beside the program.
"$bin/quorvel-cli" --ini "$bin/LITHOVAR32.INI" set-store "localhost:$port" "$state/ca.pem"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export DISPLAY=:99
  Xvfb :99 -screen 0 1280x900x24 >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
  echo "run: no display found; the window is on the virtual display :99"
  echo "     (screenshot: xwd -root -display :99 -out /tmp/quorvel.xwd)"
fi

echo "run: demo store at localhost:$port (user demo, password demo)"
"$bin/quorvel"
