#!/usr/bin/python3
"""Runs a command where the given host names are this machine and nothing else can be reached.

Run as: local_names.py [--name HOST]... -- COMMAND [ARG...]

The command runs in a network namespace of its own, whose only interface is the loopback, and in a
mount namespace of its own in which:
  /etc/hosts                         names every HOST (and localhost) as 127.0.0.1, nothing else;
  /etc/ssl/certs/ca-certificates.crt holds only a certificate authority made for the run.
So no packet can leave 127.0.0.1, name look-ups included, and the TLS library of every process the
command starts (WebKit's network process too) trusts that authority alone. The environment variable
VELMORA_LOCAL_CERTS names the folder of make_certs.py's output, with named.pem and named.key, a
server certificate for every HOST from that authority. A test's servers may listen on any port,
443 and 80 included, as the namespace is its own.

Where the caller is not root, a user namespace maps it to root inside (as bubblewrap does).
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_CERTS = os.path.join(HERE, "smtp", "make_certs.py")
INSIDE = "VELMORA_LOCAL_NAMES_INSIDE"
TRUST_STORE = "/etc/ssl/certs/ca-certificates.crt"


def loopback_up():
    """Brings up the namespace's loopback interface, which starts down, and gives it an address
    beside 127.0.0.1: the C library answers a look-up for IPv4 alone with "no such name" while the
    machine has no IPv4 address but a loopback one, and GLib asks for IPv4 alone."""
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    subprocess.run(["ip", "addr", "add", "192.0.2.1/32", "dev", "lo"], check=True)


def bind_over(source, target):
    subprocess.run(["mount", "--bind", source, target], check=True)


def inside(names, command):
    loopback_up()
    folder = tempfile.mkdtemp(prefix="velmora-names-")
    hosts = os.path.join(folder, "hosts")
    with open(hosts, "w") as f:
        f.write("127.0.0.1 localhost\n::1 localhost\n")
        for name in names:
            f.write(f"127.0.0.1 {name}\n")
    bind_over(hosts, "/etc/hosts")
    certs = os.path.join(folder, "certs")
    subprocess.run(["/usr/bin/python3", MAKE_CERTS, certs, *(names or ["localhost"])], check=True)
    bind_over(os.path.join(certs, "ca.pem"), TRUST_STORE)
    env = dict(os.environ, VELMORA_LOCAL_CERTS=certs)
    env.pop(INSIDE, None)
    # A bus of the caller's at a path (the test command's is one) is reached from here as well; an
    # abstract socket belongs to the caller's network namespace, so the command gets a bus of its own.
    if not env.get("DBUS_SESSION_BUS_ADDRESS", "").startswith("unix:path="):
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        command = ["dbus-run-session", "--", *command]
    try:
        return subprocess.run(command, env=env).returncode
    finally:
        subprocess.run(["rm", "-rf", folder])


def main():
    args = sys.argv[1:]
    if "--" not in args:
        sys.exit(__doc__)
    split = args.index("--")
    options, command = args[:split], args[split + 1:]
    names = [options[i + 1] for i, o in enumerate(options) if o == "--name"]
    if os.environ.get(INSIDE):
        sys.exit(inside(names, command))
    unshare = ["unshare", "--mount", "--net", "--propagation", "private"]
    if os.getuid() != 0:
        unshare.append("--map-root-user")
    env = dict(os.environ, **{INSIDE: "1"})
    sys.exit(subprocess.run([*unshare, sys.executable, os.path.abspath(__file__), *args], env=env).returncode)


if __name__ == "__main__":
    main()
