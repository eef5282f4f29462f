"""Drives the real velmora binary under an X server with xdotool, as a user would.

Real: the program, GTK, WebKitGTK, the X server (Xvfb started by the test command), a local HTTP
server on 127.0.0.1. Nothing is faked. Waits poll the X server with a watchdog; nothing depends on
how long a step takes.
"""

import contextlib
import functools
import http.server
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

# A guard against a hang, not a limit on speed (the benchmarks measure that): every wait ends as soon
# as what it waits for happens. It is far above the slowest step seen: with both cores kept busy by
# other jobs, the installed program took up to a minute from its launch to its first page.
WATCHDOG_SECONDS = 300
TWIPS_PER_PIXEL = 15


class Failure(Exception):
    pass


def wait_for(what, predicate, timeout=WATCHDOG_SECONDS):
    """Polls until predicate() returns something truthy; fails the test after the watchdog."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"gave up waiting for {what}")
        time.sleep(0.05)


def caption_is(window, text):
    """A wait condition: the window's caption is exactly the text."""
    return lambda: window.name() == text


def xdotool(*args, check=True):
    result = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True)
    if check and result.returncode != 0:
        raise Failure(f"xdotool {' '.join(map(str, args))}: {result.stderr.strip()}")
    return result.stdout.strip()


def pointer():
    out = xdotool("getmouselocation", "--shell")
    values = dict(line.split("=") for line in out.splitlines() if "=" in line)
    return int(values["X"]), int(values["Y"])


def screen_size():
    out = subprocess.run(["xdpyinfo"], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if "dimensions:" in line:
            w, h = line.split()[1].split("x")
            return int(w), int(h)
    raise Failure("no screen size from xdpyinfo")


class Window:
    def __init__(self, wid):
        self.wid = wid

    def name(self):
        return xdotool("getwindowname", self.wid, check=False)

    def geometry(self):
        out = xdotool("getwindowgeometry", "--shell", self.wid)
        values = dict(line.split("=") for line in out.splitlines() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def visible(self):
        return self.wid in xdotool("search", "--onlyvisible", "--name", ".*", check=False).split()

    def raise_(self):
        """Puts the window above the others (they may lie on top of it, all centred alike)."""
        xdotool("windowraise", self.wid)

    def point(self, x_twips, y_twips):
        """Screen coordinates of a point given in twips on the window's client area."""
        x, y, _, _ = self.geometry()
        return x + round(x_twips / TWIPS_PER_PIXEL), y + round(y_twips / TWIPS_PER_PIXEL)

    def move_to(self, x_twips, y_twips):
        sx, sy = self.point(x_twips, y_twips)
        w, h = screen_size()
        sx, sy = min(max(sx, 0), w - 1), min(max(sy, 0), h - 1)  # the pointer stays on the screen
        # Not --sync: xdotool then waits for a motion that never comes when the pointer is there already.
        xdotool("mousemove", sx, sy)
        wait_for(f"the pointer at {sx},{sy}", lambda: pointer() == (sx, sy))

    def press(self, x_twips, y_twips, button=1):
        self.move_to(x_twips, y_twips)
        xdotool("mousedown", button)

    def release(self, button=1):
        xdotool("mouseup", button)

    def point_at_middle(self):
        """Puts the pointer over the window's middle: without a window manager, keys go where it is."""
        x, y, w, h = self.geometry()
        xdotool("mousemove", x + w // 2, y + h // 2)

    def click(self, x_twips, y_twips, button=1):
        self.press(x_twips, y_twips, button)
        self.release(button)


def descendants(pid):
    """The processes started by pid, and theirs."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    parent = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(parent, []).append(int(entry))
    found, todo = set(), [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.add(child)
            todo.append(child)
    return found


def page_processes(pid):
    """The page processes started by the program: WebKit's web processes among its descendants."""
    found = []
    for child in descendants(pid):
        try:
            with open(f"/proc/{child}/comm") as f:
                if f.read().startswith("WebKitWebProces"):
                    found.append(child)
        except OSError:
            pass
    return found


def boxes_beside(browser, main):
    """The program's other windows titled as the main window is before its first page: its message
    boxes."""
    return [w for w in browser.windows("Velmora") if w.wid != main.wid]


def wait_box(browser, main, what):
    """Waits for a message box beside the main window and gives it the focus."""
    box = wait_for(what, lambda: next(iter(boxes_beside(browser, main)), None))
    xdotool("windowactivate", "--sync", box.wid, check=False)
    xdotool("windowfocus", "--sync", box.wid, check=False)
    return box


def processes_with_home(home):
    """The processes whose environment names the folder as HOME: a program and WebKit's processes."""
    wanted = b"HOME=" + os.fsencode(home) + b"\0"
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                if wanted in f.read():
                    found.append(int(entry))
        except OSError:
            pass
    return found


class Home:
    """A home with XDG folders of its own, for one program or, one after another or side by side, for
    several: their profile. It is removed once no process that uses it is left."""

    def __init__(self):
        self._folder = tempfile.TemporaryDirectory(prefix="velmora-e2e-")
        self.name = self._folder.name

    def path(self, *parts):
        return os.path.join(self.name, *parts)

    def data(self, *parts):
        """A path in the program's site data folder."""
        return self.path(".local", "share", "velmora", *parts)

    def wait_unused(self):
        """Waits until WebKit's page and network processes of every program in it have ended."""
        wait_for(f"the programs of {self.name} to end", lambda: not processes_with_home(self.name))

    def cleanup(self):
        self.wait_unused()
        # Processes that ended a moment ago may have written their last files; the removal is retried.
        wait_for("the home to be removed", self._remove)

    def _remove(self):
        try:
            self._folder.cleanup()
            return True
        except OSError:
            return False


class Browser:
    """The running program."""

    started = []

    def __init__(self, binary, cwd=None, extra_env=None, args=(), home=None, unset_env=(), log_stdout=False):
        """A program in a home of its own, or in the given Home, which the caller then removes. With
        log_stdout, its standard output goes into its log too (GLib writes debug lines there)."""
        env = dict(os.environ)
        # A home and XDG folders of its own, so that site data and downloads never reach the user's.
        self.owns_home = home is None
        self.home = home or Home()
        env["HOME"] = self.home.name
        for variable, folder in (("XDG_DATA_HOME", ".local/share"), ("XDG_CACHE_HOME", ".cache"),
                                 ("XDG_CONFIG_HOME", ".config")):
            env[variable] = os.path.join(self.home.name, folder)
        env.update(extra_env or {})
        for variable in unset_env:
            env.pop(variable, None)
        # Appending: the program writes at the end however far this side has read.
        self.stderr = tempfile.TemporaryFile(mode="a+")
        self.proc = subprocess.Popen([binary, *args], cwd=cwd or os.path.dirname(binary), env=env,
                                     stderr=self.stderr, stdout=self.stderr if log_stdout else None)
        Browser.started.append(self)

    def windows(self, name=None):
        out = xdotool("search", "--onlyvisible", "--pid", self.proc.pid, check=False)
        found = [Window(w) for w in out.split()]
        # xdotool's name patterns ignore case; the caption is compared exactly here.
        return [w for w in found if name is None or w.name() == name]

    def wait_window(self, name):
        return wait_for(f"a visible window named {name!r}", lambda: next(iter(self.windows(name)), None))

    def wait_exit(self):
        return wait_for("the program to end", lambda: self.proc.poll() is not None) and self.proc.returncode

    def wait_clean_exit(self):
        """Waits for the program to end; fails the test unless it ended with code 0."""
        code = self.wait_exit()
        if code != 0:
            raise Failure(f"the program ended with code {code}")

    def running(self):
        return self.proc.poll() is None

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        # WebKit's page and network processes outlive the program for a moment and may still write
        # into its home (caches, cookies): the home is removed once nothing puts new files there.
        if self.owns_home:
            self.home.cleanup()

    def log(self):
        """What the program has written to stderr so far."""
        self.stderr.seek(0)
        return self.stderr.read()

    def toolkit_complaints(self):
        """GTK, GLib and WebKit criticals and warnings the program printed: each is a fault."""
        return [line for line in self.log().splitlines() if "-CRITICAL **" in line or "-WARNING **" in line]


_bound_characters = set()


def _bind_characters(text):
    """Gives every non-ASCII character of text a key of its own in the X keymap, for good.

    xdotool types a character that the keymap lacks by binding it to a spare key, pressing that
    key and unbinding it at once; a program that reads the keymap only after the unbinding sees a
    key without a symbol and drops the character. A binding that stays leaves nothing to race.
    """
    missing = sorted({c for c in text if ord(c) > 0x7e} - _bound_characters)
    if not missing:
        return
    keymap = subprocess.run(["xmodmap", "-pke"], capture_output=True, text=True, check=True).stdout
    spare = [int(m.group(1)) for m in re.finditer(r"^keycode\s+(\d+) =\s*$", keymap, re.M)]
    if len(spare) < len(missing):
        raise Failure(f"no spare keys in the X keymap for {''.join(missing)!r}")
    for keycode, character in zip(reversed(spare), missing):
        subprocess.run(["xmodmap", "-e", f"keycode {keycode} = U{ord(character):04X}"], check=True)
        _bound_characters.add(character)


def type_text(text):
    _bind_characters(text)
    xdotool("type", "--delay", 5, text)


def key(name):
    xdotool("key", name)


ADDRESS_BOX = (150 + 300, 615 + 150)  # inside the main window's address box, in twips


def enter_address(window, address):
    """Types an address into the main window's address box and confirms it with Enter."""
    window.click(*ADDRESS_BOX)
    key("ctrl+a")
    type_text(address)
    key("Return")


@contextlib.contextmanager
def http_server(pages, streams=None):
    """Serves {path: html} from 127.0.0.1 on a free port; yields the base address. `streams` maps
    further paths to functions that answer the request themselves, given the request handler."""
    with tempfile.TemporaryDirectory() as root:
        for path, html in pages.items():
            full = os.path.join(root, path.lstrip("/"))
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(html)
        handler = functools.partial(QuietHandler, directory=root)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        server.daemon_threads = True
        server.streams = streams or {}
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        try:
            yield f"127.0.0.1:{server.server_address[1]}"
        finally:
            server.shutdown()


@contextlib.contextmanager
def bus_service(name, path, interface_xml, answer):
    """Owns `name` on the session bus (the test's own) and serves the one interface of interface_xml
    at `path` from a thread of its own: answer(method, params) gives the reply as a GLib.Variant, or
    None for none. Yields once the name is owned, so that a program started then finds it."""
    from gi.repository import Gio, GLib
    context = GLib.MainContext.new()
    loop = GLib.MainLoop.new(context, False)
    owned = threading.Event()

    def call(connection, sender, object_path, interface, method, params, invocation):
        invocation.return_value(answer(method, params))

    def serve():
        context.push_thread_default()
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        node = Gio.DBusNodeInfo.new_for_xml(interface_xml)
        bus.register_object(path, node.interfaces[0], call, None, None)
        Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.NONE, lambda *a: owned.set(), None)
        loop.run()
        context.pop_thread_default()

    thread = threading.Thread(target=serve, daemon=True)
    thread.start()
    if not owned.wait(WATCHDOG_SECONDS):
        raise Failure(f"the stand-in for {name} did not get its name")
    try:
        yield
    finally:
        loop.quit()
        thread.join()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        stream = self.server.streams.get(self.path)
        if stream:
            try:
                stream(self)
            except OSError:
                pass  # the browser went away
            return
        super().do_GET()


def run(test):
    """Runs one test function with the binary's path from the command line; exit code 0 on success."""
    binary = os.path.abspath(sys.argv[1])
    # Without both, a program of the test could start a session bus on demand for the display, with
    # the folders of this test, and leave it to the tests after it.
    unset = [v for v in ("DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR") if not os.environ.get(v)]
    if unset:
        print(f"FAILED: {' and '.join(unset)} not set: run the tests in the environment of the test command "
              "(scripts/lib/test-env.sh)", file=sys.stderr)
        sys.exit(1)
    try:
        test(binary)
        for browser in Browser.started:
            complaints = browser.toolkit_complaints()
            if complaints:
                raise Failure("the program complained on stderr:\n  " + "\n  ".join(complaints))
    except Failure as e:
        print(f"FAILED: {e}", file=sys.stderr)
        # What the programs said and showed, for a failure that a rerun does not repeat.
        for browser in Browser.started:
            try:
                shown = [f"{w.wid} {w.name()!r}" for w in browser.windows()] if browser.running() else "ended"
                tail = browser.log().splitlines()[-40:]
            except (Failure, OSError, ValueError) as why:
                shown, tail = f"unknown ({why})", []
            print(f"program {browser.proc.pid}: windows {shown}; its last words:", file=sys.stderr)
            for line in tail:
                print(f"  {line}", file=sys.stderr)
        sys.exit(1)
    print("passed")
