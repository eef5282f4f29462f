# Sourced by the scripts that need an X server. When DISPLAY is unset, starts a virtual X server on
# the first free display number, exports DISPLAY, waits until it answers, and stops it when the
# sourcing shell exits. With DISPLAY set, does nothing.
. "$(dirname "${BASH_SOURCE[0]}")/at-exit.sh"
velmora_xvfb_pid=

velmora_stop_xvfb() {
  if [ -n "$velmora_xvfb_pid" ]; then
    kill "$velmora_xvfb_pid" 2>/dev/null || true
    wait "$velmora_xvfb_pid" 2>/dev/null || true
    velmora_xvfb_pid=
  fi
}

velmora_start_xvfb() {
  [ -z "${DISPLAY:-}" ] || return 0
  local n display=
  for n in $(seq 99 140); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
  done
  if [ -z "$display" ]; then
    echo "no free X display number between :99 and :140" >&2
    return 1
  fi
  # -noreset: by default Xvfb resets whenever its last client leaves, and a client that connects
  # during the reset fails with "cannot open display".
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  velmora_xvfb_pid=$!
  velmora_at_exit velmora_stop_xvfb
  export DISPLAY=$display
  for _ in $(seq 1 100); do
    if xdpyinfo >/dev/null 2>&1; then
      # The tests press and release keys one at a time; on a busy machine a release that comes late
      # would otherwise let the server repeat the key, and a test would see two presses for one.
      xset r off
      return 0
    fi
    sleep 0.1
  done
  echo "the virtual X server on $display did not answer" >&2
  return 1
}
