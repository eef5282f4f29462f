"""One running browser per profile, under a session bus of the test's own (dbus-run-session): a
later start of the same profile hands its address to the running browser and ends at once with 0,
without a window of its own; without an address it brings the running window to the front; during
the first's splash the address waits for the hand-over. A running browser that does not answer (here
a stopped one) makes a later start end with a failure and a message instead of success or a wait
without end. A start that finds the profile held by a browser off the bus asks what to do, and a
start that comes meanwhile keeps its address and asks as well. Private runs are never shared, and a start of another profile is a browser of its own.
Real: the program, GTK, WebKitGTK, the X server, the session bus, a server on 127.0.0.1."""

import hashlib
import os
import signal
import subprocess

import driver

PAGES = {
    "/a.html": "<html><head><title>A</title></head><body>a</body></html>",
    "/b.html": "<html><head><title>B</title></head><body>b</body></html>",
    "/c.html": "<html><head><title>C</title></head><body>c</body></html>",
}


def later_start(binary, home, args=()):
    """A start of the profile that must hand over: it ends with 0 and never shows a window."""
    later = driver.Browser(binary, home=home, args=args)
    code = later.wait_exit()
    if code != 0:
        raise driver.Failure(f"the later start ended with {code}:\n{later.log()}")
    return later


# A bus address that leads nowhere: a browser started with it runs the profile without being on the bus.
NO_BUS = {"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/bus"}


def answer(box, keys):
    driver.xdotool("windowfocus", "--sync", box.wid, check=False)
    driver.key(keys)
    driver.wait_for("the message box to close", lambda: not box.visible())


def focused():
    return driver.xdotool("getwindowfocus", check=False)


def only_main_window(browser, caption):
    mains = browser.windows(caption)
    if len(mains) != 1:
        raise driver.Failure(f"{len(mains)} windows named {caption!r}, expected one")
    return mains[0]


def test_address_and_front(binary, host):
    home = driver.Home()
    first = driver.Browser(binary, home=home)
    other = None
    try:
        main = first.wait_window("Velmora")
        driver.enter_address(main, f"{host}/a.html")
        driver.wait_for("page A", driver.caption_is(main, "Velmora  -  A"))

        # A second start with an address: the first window shows the page, as if it were typed.
        later_start(binary, home, [f"{host}/b.html"])
        driver.wait_for("page B in the first window", driver.caption_is(main, "Velmora  -  B"))
        only_main_window(first, "Velmora  -  B")
        # One browser: every process of the profile belongs to the first program's tree.
        strangers = set(driver.processes_with_home(home.name)) - {first.proc.pid} - driver.descendants(first.proc.pid)
        if strangers:
            raise driver.Failure(f"processes outside the first program's tree use its profile: {strangers}")

        # Another window has the focus; a start without an address brings the first one back.
        other = driver.Browser(binary, args=["--private"])
        other_main = other.wait_window("Velmora")
        driver.xdotool("windowfocus", "--sync", other_main.wid)
        driver.wait_for("the other window to have the focus", lambda: focused() == other_main.wid)
        later_start(binary, home)
        driver.wait_for("the first window to come to the front", lambda: focused() == main.wid)
        only_main_window(first, "Velmora  -  B")  # nothing was opened
        if other.windows("Velmora") == [] or not other.running():
            raise driver.Failure("the private browser was reached by the later start")
    finally:
        first.close()
        if other:
            other.close()
        home.cleanup()


def bus_name(home):
    """The profile's name on the bus: the desktop id and a digest of the data folder's path."""
    return "org.velmora.Velmora.Profile_" + hashlib.sha256(home.data().encode()).hexdigest()[:32]


def on_bus(name):
    out = subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                          "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner", name],
                         capture_output=True, text=True).stdout
    return "true" in out


def test_during_splash(binary, host):
    home = driver.Home()
    first = driver.Browser(binary, home=home)
    try:
        # The later start comes as soon as the first has its name, before its splash has counted down.
        driver.wait_for("the first program on the bus", lambda: on_bus(bus_name(home)))
        later_start(binary, home, [f"{host}/c.html"])
        print("the first program showed " + ("its main window" if first.windows("Velmora") else "no main window yet") +
              " when the later start ended")
        main = first.wait_window("Velmora  -  C")
        only_main_window(first, "Velmora  -  C")
        if main.name() != "Velmora  -  C":
            raise driver.Failure("the handed-over page is not shown")
    finally:
        first.close()
        home.cleanup()


def test_private_and_other_profiles(binary, host):
    home = driver.Home()
    privates = [driver.Browser(binary, home=home, args=["--private", f"{host}/a.html"]) for _ in range(2)]
    own = None
    try:
        # Side by side, each a browser of its own on the same folders.
        for p in privates:
            p.wait_window("Velmora  -  A")
        # A start of the profile reaches neither of them: it is the profile's own browser.
        own = driver.Browser(binary, home=home, args=[f"{host}/b.html"])
        own.wait_window("Velmora  -  B")
        for p in privates:
            only_main_window(p, "Velmora  -  A")
        # Another profile under the same bus is a browser of its own as well.
        elsewhere = driver.Browser(binary, args=[f"{host}/c.html"])
        try:
            elsewhere.wait_window("Velmora  -  C")
            only_main_window(own, "Velmora  -  B")
        finally:
            elsewhere.close()
    finally:
        for p in privates:
            p.close()
        if own:
            own.close()
        home.cleanup()


def test_browser_that_does_not_answer(binary, host):
    home = driver.Home()
    first = driver.Browser(binary, home=home)
    later = None
    try:
        first.wait_window("Velmora")
        # Stopped, the running browser keeps its name on the bus and its profile, and answers nothing.
        os.kill(first.proc.pid, signal.SIGSTOP)
        later = driver.Browser(binary, home=home, args=[f"{host}/b.html"])
        # The later start must end by itself, however long it takes; a window of its own (the question
        # about a profile in use) would mean it gave the hand-over up without saying so.
        driver.wait_for("the later start to end or to show a window", lambda: not later.running() or later.windows())
        if later.running():
            raise driver.Failure(f"the later start showed {[w.name() for w in later.windows()]} instead of ending")
        said = later.log()
        if later.proc.returncode == 0:
            raise driver.Failure(f"the later start reported success although nobody took the address:\n{said}")
        if "did not take the address: it did not answer" not in said:
            raise driver.Failure(f"the later start did not say what failed:\n{said}")
    finally:
        os.kill(first.proc.pid, signal.SIGCONT)
        first.close()
        if later:
            later.close()
        home.cleanup()


def test_start_during_the_question_about_the_profile(binary, host):
    home = driver.Home()
    holder = driver.Browser(binary, home=home, extra_env=NO_BUS)
    asking = later = None
    try:
        holder.wait_window("Velmora")
        # The profile is held, and nobody on the bus answers for it: this start asks what to do.
        asking = driver.Browser(binary, home=home)
        question = driver.wait_for("the question of the second start", lambda: next(iter(asking.windows()), None))
        # A start meanwhile must not hand its address to the asking program, which has not opened the
        # profile and may end or run without it: it asks as well, and keeps its address.
        later = driver.Browser(binary, home=home, args=[f"{host}/c.html"])
        driver.wait_for("the third start to ask or to end", lambda: not later.running() or later.windows())
        if not later.running():
            raise driver.Failure(f"the third start ended with {later.proc.returncode} while the second one asked, "
                                 "and its address went with the second one")
        answer(later.windows()[0], "alt+o")  # without saved data
        later.wait_window("Velmora  -  C")
        answer(question, "Return")  # end
        asking.wait_clean_exit()
    finally:
        for b in (holder, asking, later):
            if b:
                b.close()
        home.cleanup()


def test(binary):
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        raise driver.Failure("this test runs under a session bus of its own (dbus-run-session)")
    with driver.http_server(PAGES) as host:
        test_address_and_front(binary, host)
        test_during_splash(binary, host)
        test_browser_that_does_not_answer(binary, host)
        test_start_during_the_question_about_the_profile(binary, host)
        test_private_and_other_profiles(binary, host)


if __name__ == "__main__":
    driver.run(test)
