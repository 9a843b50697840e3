#!/usr/bin/env bash
# Sets everything up and runs the program's whole start-up on its embedded default:
#   - the demo geology database (SQLite) registered as the user-level data source "Lithovar Demo"
#     in an ODBC file of its own under build/demo (ODBCINI points there; ~/.odbc.ini is untouched),
#   - the demo WITSML store on loopback (HTTPS, private CA, user "demo", password "demo"), growing
#     the Volve well NO 15/9-F-4 as if it were being drilled: its logs gain a row every few seconds
#     and its trajectory a station now and then (the demo database's well Fir, 15/9-F-4, takes
#     them; scripts/demo/volve-f4.wst is a selection to load for it); the same store streams its
#     logs live over ETP 1.1 (wss://), and the settings name that endpoint, so the ticked log
#     streams while the trajectory comes by the update pass,
#   - the companion stand-in (service "TARMISK", log in build/demo/companion.log),
#   - the program itself, opening at its Connect Database dialog with the demo source selected
#     (user ID "lithovar" is filled in; the demo database takes any non-empty password).
# Everything it started is stopped when the program ends or the script is interrupted.
#   QUORVEL_STORE_PORT  port of the demo store (default 8443)
#   QUORVEL_ETP_PORT    port of its live-data endpoint (default 8444)
#   QUORVEL_DEMO_STREAM 0: no live-data endpoint in the settings (the log is polled)
#   QUORVEL_DEMO_ROW_SECONDS, QUORVEL_DEMO_STATION_SECONDS  how often the demo well gains a log row
#                       (default 3) and a station (default 150); 0 stops that growth
#   QUORVEL_DDE_DIR     socket folder for the DDE services (default: a private temporary folder)
# Without a display it starts a virtual one (Xvfb, on the first free display number, which it
# reports) so the window can still be captured.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

root=$PWD
bin=$root/build/bin
demo=$root/build/demo
state=$demo/store
ini=$bin/LITHOVAR32.INI
port=${QUORVEL_STORE_PORT:-8443}
etp_port=${QUORVEL_ETP_PORT:-8444}
dsn="Lithovar Demo"
mkdir -p "$state"
rm -f "$state/ready.json" "$state/etp-ready.json" "$demo/companion.out"

pids=()
dde_made=""
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ -n "$dde_made" ]; then rm -rf "$dde_made"; fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits until FILE exists and holds TEXT, while process PID lives; shows LOG when it does not.
wait_for() {  # pid file text log what
  for _ in $(seq 1 300); do
    [ -f "$2" ] && grep -q "$3" "$2" && return 0
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  echo "run: $5 did not start"
  cat "$4"
  exit 1
}

# --- The demo database as a data source of its own ODBC file --------------------------------
export ODBCINI=$demo/odbc.ini
python3 tools/db/demodb.py --db "$demo/lithovar-demo.db" --dsn "$dsn"

# --- The demo store ----------------------------------------------------------------------------
# NO 15/9-F-4 grows by 0.5 m a row and by 25 m (its last station step) a station: with the
# defaults both the log and the survey deepen by about 10 m a minute. One process serves the SOAP
# store and the live-data endpoint from the same logs, so a row grown is on both at once (Debian's
# python: the endpoint needs python3-websockets and python3-avro).
/usr/bin/python3 tools/etpstore/etpstore.py --data tools/teststore/data/demo --state-dir "$state" \
  --host 127.0.0.1 --port "$etp_port" --soap-port "$port" --grow-well 5e023a7f-1b34-4948-81ca-286bba72793b \
  --grow-rows-every "${QUORVEL_DEMO_ROW_SECONDS:-3}" --grow-stations-every "${QUORVEL_DEMO_STATION_SECONDS:-150}" \
  --grow-depth-step 0.5 >"$state/store.log" 2>&1 &
pids+=($!)
wait_for "$!" "$state/ready.json" . "$state/store.log" "the demo store"

# --- The settings file beside the program ------------------------------------------------------
# The store's address and private CA, and the demo source as the last database used, so the
# Connect Database dialog opens with it selected.
"$bin/quorvel-cli" --ini "$ini" set-store "localhost:$port" "$state/ca.pem"
if [ "${QUORVEL_DEMO_STREAM:-1}" = 0 ]; then
  "$bin/quorvel-cli" --ini "$ini" set-etp ""
else
  "$bin/quorvel-cli" --ini "$ini" set-etp "wss://localhost:$etp_port/"
fi
python3 - "$ini" "$dsn" <<'EOF'
import re, sys
path, dsn = sys.argv[1], sys.argv[2]
with open(path, newline="") as handle:
    lines = handle.read().splitlines(keepends=True)
eol = "\r\n" if any(line.endswith("\r\n") for line in lines) else "\n"
entry = "Database Name=%s%s" % (dsn, eol)
def section_of(line):
    found = re.match(r"\s*\[(.*)\]\s*$", line)
    return found.group(1).strip().lower() if found else None
start = next((i for i, line in enumerate(lines) if section_of(line) == "general"), None)
if start is None:
    if lines and not lines[-1].endswith(("\n", "\r")):
        lines[-1] += eol
    lines += ["[General]" + eol, entry]
else:
    i, last = start + 1, start
    while i < len(lines) and section_of(lines[i]) is None:
        if "=" in lines[i] and lines[i].split("=", 1)[0].strip().lower() == "database name":
            lines[i] = entry
            break
        if lines[i].strip():
            last = i
        i += 1
    else:
        lines.insert(last + 1, entry)
with open(path, "w", newline="") as handle:
    handle.write("".join(lines))
EOF

# --- The DDE socket folder and the companion stand-in ------------------------------------------
if [ -z "${QUORVEL_DDE_DIR:-}" ]; then
  dde_made=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-dde-run.XXXXXX")
  export QUORVEL_DDE_DIR=$dde_made
fi
"$bin/quorvel-companion" --log "$demo/companion.log" >"$demo/companion.out" 2>&1 &
pids+=($!)
wait_for "$!" "$demo/companion.out" "^ready" "$demo/companion.out" "the companion stand-in"

# --- A display ---------------------------------------------------------------------------------
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  source scripts/virtualdisplay.sh
  start_virtual_display
  pids+=("$virtual_display_pid")
  echo "run: no display found; the window is on the virtual display $DISPLAY"
  echo "     (screenshot: xwd -root -display $DISPLAY -out /tmp/quorvel.xwd)"
fi

echo "run: data source \"$dsn\" in $ODBCINI (user lithovar, any non-empty password)"
echo "run: demo store at localhost:$port (user demo, password demo)"
if [ "${QUORVEL_DEMO_STREAM:-1}" != 0 ]; then
  echo "     its log rows also stream live from wss://localhost:$etp_port/ (QUORVEL_DEMO_STREAM=0: polled)"
fi
echo "     growing NO 15/9-F-4 (follow it into Fir, 15/9-F-4; selection: scripts/demo/volve-f4.wst)"
echo "run: companion stand-in on $QUORVEL_DDE_DIR, notices in $demo/companion.log"
echo "     (send one: QUORVEL_DDE_DIR=$QUORVEL_DDE_DIR $bin/quorvel-cli notify UWI)"
# In the background and waited for, so that a TERM sent to this script (not only Ctrl-C to the
# whole terminal) ends the program and everything else it started.
"$bin/quorvel" --ini "$ini" &
pids+=($!)
program_status=0
wait "$!" || program_status=$?
exit $program_status
