#!/bin/sh
# Starts or stops a throw-away PostgreSQL server for the database tests.
#   pgtestserver.sh start STATE_DIR   initdb in a new temporary folder, start on 127.0.0.1 at a
#                                     free port, write STATE_DIR/env (PORT, USER, PASSWORD...)
#   pgtestserver.sh stop STATE_DIR    stop that server and remove its folder and STATE_DIR/env
# As root the server runs as the "postgres" system user (PostgreSQL refuses root). Login is by
# password over TCP (scram-sha-256), so tests can check a wrong password; the socket is trusted.
set -eu

PGBIN=${PGBIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}
ACTION=${1:-}
STATE_DIR=${2:-}
[ -n "$ACTION" ] && [ -n "$STATE_DIR" ] || { echo "usage: $0 start|stop STATE_DIR" >&2; exit 2; }
ENV_FILE="$STATE_DIR/env"

as_server_user() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop_server() {
  [ -f "$ENV_FILE" ] || return 0
  DATA_ROOT=$(sed -n 's/^DATA_ROOT=//p' "$ENV_FILE")
  if [ -n "$DATA_ROOT" ] && [ -d "$DATA_ROOT/data" ]; then
    as_server_user "$PGBIN/pg_ctl" -D "$DATA_ROOT/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  case "$DATA_ROOT" in
    */quorvel-pg.*) rm -rf "$DATA_ROOT" ;;
  esac
  rm -f "$ENV_FILE"
}

case "$ACTION" in
  start)
    [ -x "$PGBIN/initdb" ] || { echo "PostgreSQL server binaries not found (PGBIN=$PGBIN)" >&2; exit 1; }
    mkdir -p "$STATE_DIR"
    stop_server  # a server left over by an interrupted run
    # As root the folder must be reachable by the postgres user, which a private TMPDIR may not be.
    if [ "$(id -u)" = 0 ]; then TEMP_BASE=/tmp; else TEMP_BASE=${TMPDIR:-/tmp}; fi
    DATA_ROOT=$(mktemp -d "$TEMP_BASE/quorvel-pg.XXXXXX")
    PASSWORD="quorvel-$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')"
    printf '%s\n' "$PASSWORD" > "$DATA_ROOT/pwfile"
    if [ "$(id -u)" = 0 ]; then chown -R postgres "$DATA_ROOT"; fi
    chmod 700 "$DATA_ROOT"
    as_server_user "$PGBIN/initdb" -D "$DATA_ROOT/data" -U quorvel --pwfile="$DATA_ROOT/pwfile" \
      --auth-host=scram-sha-256 --auth-local=trust -E UTF8 --locale=C >"$DATA_ROOT/initdb.log" 2>&1 ||
      { cat "$DATA_ROOT/initdb.log" >&2; exit 1; }
    # Pick a free port, start, retry once with another port if somebody took it meanwhile.
    for attempt in 1 2 3; do
      PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
      if as_server_user "$PGBIN/pg_ctl" -D "$DATA_ROOT/data" -l "$DATA_ROOT/server.log" -w -t 60 \
           -o "-p $PORT -k $DATA_ROOT -c listen_addresses=127.0.0.1 -c max_connections=60 -c fsync=off" \
           start >/dev/null; then
        break
      fi
      [ "$attempt" = 3 ] && { cat "$DATA_ROOT/server.log" >&2; exit 1; }
    done
    as_server_user "$PGBIN/createdb" -h "$DATA_ROOT" -p "$PORT" -U quorvel quorvel_test
    cat > "$ENV_FILE" <<EOT
PORT=$PORT
HOST=127.0.0.1
USER=quorvel
PASSWORD=$PASSWORD
DATABASE=quorvel_test
DATA_ROOT=$DATA_ROOT
EOT
    echo "PostgreSQL test server on 127.0.0.1:$PORT ($DATA_ROOT)"
    ;;
  stop)
    stop_server
    ;;
  *)
    echo "usage: $0 start|stop STATE_DIR" >&2; exit 2 ;;
esac
