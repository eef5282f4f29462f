# Sourced by the scripts that run the tests or the benchmarks. Only they need these: WebKit's
# compositing assumes a GPU that a CI machine may not have, and the accessibility bus and Wayland are
# not there under the virtual X server (the accessibility test starts its own bus).
. "$(dirname "${BASH_SOURCE[0]}")/at-exit.sh"
export WEBKIT_DISABLE_COMPOSITING_MODE=1
# The pages' sandbox needs user namespaces; only where they do not work is it turned off.
if bwrap --unshare-all --die-with-parent --bind / / true >/dev/null 2>&1; then
  echo "$(basename "$0"): user namespaces work here; pages run in WebKit's sandbox"
else
  echo "$(basename "$0"): user namespaces do not work here; WebKit's sandbox is turned off"
  export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
fi
export NO_AT_BRIDGE=1
export GDK_BACKEND=x11
export LIBGL_ALWAYS_SOFTWARE=1

# A session bus and a runtime folder of the run's own, both ended when the sourcing shell exits: no
# test depends on the caller's desktop, and with both set no program of the run starts a bus on
# demand for the X display (dbus-launch), which would outlive the test that started it, with an
# accessibility bus in that test's folders. The bus offers no services: a test that needs one (a
# keyring, an accessibility bus, a notification server) starts a bus of its own.
velmora_stop_session_bus() {
  [ -z "${velmora_bus_pid:-}" ] || kill "$velmora_bus_pid" 2>/dev/null || true
  rm -rf "$velmora_runtime_dir"
}
velmora_runtime_dir=$(mktemp -d "${TMPDIR:-/tmp}/velmora-run-XXXXXX")
velmora_at_exit velmora_stop_session_bus
cat >"$velmora_runtime_dir/bus.conf" <<END
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$velmora_runtime_dir/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
END
velmora_bus_pid=$(dbus-daemon --config-file="$velmora_runtime_dir/bus.conf" --fork --print-pid=1 --nosyslog)
export XDG_RUNTIME_DIR=$velmora_runtime_dir
export DBUS_SESSION_BUS_ADDRESS=unix:path=$velmora_runtime_dir/bus
# The caller's accessibility bus, which may be long gone, is none of the run's business either.
unset AT_SPI_BUS_ADDRESS
