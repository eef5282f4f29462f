"""A desktop whose accessibility bus went away: the session bus still names it (or the variable
AT_SPI_BUS_ADDRESS does), but the socket it names lies in a folder that is gone (its launcher was started from a program whose cache folder has
since been removed). The real program shows its page all the same, says once that it runs without
accessibility, and complains of nothing else.

Real: the program, GTK, WebKitGTK and its sandbox, a session bus of the test's own (dbus-run-session),
the X server, a server on 127.0.0.1. Faked: the accessibility bus's launcher, a stand-in for
org.a11y.Bus on that session bus that answers with the gone socket's address."""

import os
import tempfile
import threading

import driver

PAGES = {"/here.html": "<html><head><title>Hier</title></head><body>hier</body></html>"}

A11Y_BUS_XML = """<node><interface name="org.a11y.Bus">
<method name="GetAddress"><arg type="s" direction="out"/></method>
</interface></node>"""


def shows_its_page(binary, host, extra_env=None):
    """Starts the program on a page and checks what it shows and says."""
    # As on a desktop: the program's own accessibility bridge is not switched off.
    browser = driver.Browser(binary, args=[f"http://{host}/here.html"], extra_env=extra_env,
                             unset_env=["NO_AT_BRIDGE"])
    try:
        driver.wait_for("the page, or the program's end",
                        lambda: not browser.running() or browser.windows("Velmora  -  Hier"))
        if not browser.running():
            raise driver.Failure(f"the program ended with code {browser.proc.returncode} before its page")
        said = [line for line in browser.log().splitlines() if "accessibility" in line]
        if len(said) != 1 or "the accessibility bus is gone" not in said[0]:
            raise driver.Failure(f"the log should say once that accessibility is off; it said {said}")
    finally:
        browser.close()


def test(binary):
    from gi.repository import GLib
    with driver.http_server(PAGES) as host, tempfile.TemporaryDirectory() as scratch:
        # The cache folder of the program that started the launcher, since removed.
        gone = os.path.join(scratch, "cache", "at-spi", "bus_0")
        address = f"unix:path={gone},guid=00112233445566778899aabbccddeeff"

        # Named by the session bus, as the launcher's answer.
        asked, lock = [], threading.Lock()

        def answer(method, params):
            with lock:
                asked.append(method)
            return GLib.Variant("(s)", (address,))

        with driver.bus_service("org.a11y.Bus", "/org/a11y/bus", A11Y_BUS_XML, answer):
            shows_its_page(binary, host)
        with lock:
            if not asked:
                raise driver.Failure("the program never asked the session bus for the accessibility bus")

        # Named by the environment, which WebKit takes before the bus.
        shows_its_page(binary, host, extra_env={"AT_SPI_BUS_ADDRESS": address})

        if os.path.exists(os.path.dirname(gone)):
            raise driver.Failure("the gone socket's folder was made")


if __name__ == "__main__":
    driver.run(test)
