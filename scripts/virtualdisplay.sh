# A virtual X display for run.sh, sourced. The display server picks the number itself (the first
# one nobody holds), so a display that belongs to someone else is never used by mistake.
#   start_virtual_display   starts Xvfb, exports DISPLAY=:N and sets virtual_display_pid;
#                           fails (status 1, the server's own words on stderr) when it cannot.

start_virtual_display() {
  local dir number=""
  dir=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-xvfb.XXXXXX")
  # -displayfd: the server writes the number it took to that descriptor once it accepts clients.
  Xvfb -displayfd 3 -screen 0 1280x900x24 3>"$dir/number" >"$dir/log" 2>&1 &
  virtual_display_pid=$!
  for _ in $(seq 1 300); do
    number=$(tr -dc '0-9' <"$dir/number")
    if [ -n "$number" ] && [ "$(tail -c 1 "$dir/number")" = "" ]; then break; fi
    number=""
    kill -0 "$virtual_display_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$number" ]; then
    echo "run: the virtual display (Xvfb) did not start:" >&2
    cat "$dir/log" >&2
    kill "$virtual_display_pid" 2>/dev/null || true
    rm -rf "$dir"
    return 1
  fi
  rm -rf "$dir"
  export DISPLAY=":$number"
}
