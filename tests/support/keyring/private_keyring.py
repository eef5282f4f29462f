#!/usr/bin/python3
"""A desktop keyring of a test's own: a private session bus with gnome-keyring-daemon's Secret
Service on it, its login keyring made and unlocked, everything in a temporary home.

It speaks the protocol of the test servers (support/smtp/ServerProcess.h): "PORT 0" (there is no
port), then "BUS <address>" once the Secret Service answers on the bus. It runs until its standard
input closes, then ends both daemons it started and removes the home.
"""

import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile

from gi.repository import Gio, GLib

# The keyring daemon ends by itself after this long, so a test can never hang on it.
DEADLINE_S = 60
PR_SET_PDEATHSIG = 1


def ended_with_this_process():
    """In a daemon about to start: the kernel ends it when this process ends, however that happens."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def main():
    home = tempfile.mkdtemp(prefix="velmora-keyring-")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               XDG_RUNTIME_DIR=os.path.join(home, "run"))
    for key in ("XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
        os.makedirs(env[key], mode=0o700)
    print("PORT 0", flush=True)
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                           stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env,
                           preexec_fn=ended_with_this_process)
    keyring = None
    try:
        address = bus.stdout.readline().decode().strip()
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   env=env, preexec_fn=ended_with_this_process)
        keyring.stdin.write(b"test keyring password")
        keyring.stdin.close()

        connection = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        loop = GLib.MainLoop()
        # A test ends its servers with SIGTERM: the loop ends, and with it the daemons and the home.
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, lambda: loop.quit() or True)
        appeared = []

        def on_appeared(*_):
            appeared.append(True)
            loop.quit()

        Gio.bus_watch_name_on_connection(connection, "org.freedesktop.secrets", Gio.BusNameWatcherFlags.NONE,
                                         on_appeared, None)
        GLib.timeout_add_seconds(DEADLINE_S, loop.quit)
        loop.run()
        if not appeared:
            print("NO SECRET SERVICE", flush=True)
            return 1
        print("BUS " + address, flush=True)
        GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP,
                          lambda *_: loop.quit() if not os.read(sys.stdin.fileno(), 4096) else True)
        GLib.timeout_add_seconds(3600, loop.quit)
        loop.run()
        return 0
    finally:
        for process in (keyring, bus):
            if process is not None:
                process.terminate()
                process.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
