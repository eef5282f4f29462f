"""The real program as a screen reader meets it, over the accessibility bus (AT-SPI): each
window's tree of roles, names and states against a table, the picture buttons pressed through
their click action ("Startseite", then "zurück" once it is enabled), a background chosen through
the "BG 3" radio button, text boxes labelled by the strips beside them; and the page's own content
(a heading and a paragraph), read through the view after its page's process has ended and another
site has loaded in a new one.

The page's content lives in the page's process, which the view embeds by its name on the bus. The
walks over the program's windows stay in the program's own process; only the page case goes
further. An accessible that goes away while a walk runs is skipped, and the next look fetches the
tree afresh, as a screen reader does.

Real: the program, GTK and its accessibility bridge, WebKitGTK, the session bus and the
accessibility bus (dbus-run-session and at-spi2-core, started by the test command), Debian's
pyatspi, a local HTTP server on 127.0.0.1. Nothing is faked. Waits poll with a watchdog.
"""

import os
import signal
import subprocess
import tempfile

import pyatspi
from gi.repository import GLib

import driver

PAGES = {
    "/one.html": "<html><head><title>First page</title></head><body>one</body></html>",
    "/two.html": "<html><head><title>Second page</title></head><body>two</body></html>",
    "/article.html": "<html><head><title>Article</title></head><body><h1>Rivers of the north</h1>"
                     "<p>The Velm runs cold and clear.</p></body></html>",
}

SENSITIVE, SHOWING, CHECKED = pyatspi.STATE_SENSITIVE, pyatspi.STATE_SHOWING, pyatspi.STATE_CHECKED

# The drawn controls of each window in reading order: role, name (a trailing * matches any
# ending), whether it is sensitive and whether it is showing; a panel's contents follow it, indented.
MAIN_DRAWN = [
    ("push button", "zurück", False, True),
    ("push button", "vor", False, True),
    ("push button", "stop", True, True),
    ("push button", "aktualisieren", False, True),
    ("push button", "Startseite", True, True),
    ("push button", "suchen", True, True),
    ("push button", "Info", True, True),
    ("push button", "Email schreiben", True, True),
    ("label", "Suchen:", True, False),
    ("image", "Velmora-Logo", True, True),
    ("status bar", "", True, False),
    ("push button", "Skins und Info", True, True),
    ("push button", "Beenden", True, True),
]
MAIN_WIDGETS = [("text", "Adresse"), ("push button", "go"), ("text", "empfangene Bytes"),
                ("text", "gesendete Bytes"), ("text", "Verbindungsgeschwindigkeit"),
                ("text", "Übertragungsrate: Durchschnitt und aktuell"), ("push button", "Statistik zurücksetzen")]

ABOUT_DRAWN = [
    ("label", "Velmora", True, True),
    ("label", "by Orvanek", True, True),
    ("label", "Version:  1.4", True, True),
    ("panel", "Contact", True, False),
    ("  label", "Wanna contact me?", True, False),
    ("  label", "My ICQ UIN: -+> *", True, False),
    ("  link", "mail", True, False),
    ("  label", "or you can send a", True, False),
    ("  link", "mail", True, False),
    ("panel", "Skin-Browser", True, True),
    ("  label", "ATTENTION!", True, True),
    ("  label", "Make sure that the five JPG files *", True, True),
    ("  label", "BG 1", True, True),
    ("  label", "BG 2", True, True),
    ("  label", "BG 3", True, True),
    ("  label", "BG 4", True, True),
    ("  label", "BG 5", True, True),
]
ABOUT_WIDGETS = [("push button", "OK"), ("push button", "Contact..."), ("push button", "System Info...")] + [
    ("radio button", f"BG {n}") for n in range(1, 6)]

MAIL_DRAWN = [
    ("panel", "Sender", True, True),
    ("  label", "SMTP", True, True),
    ("  label", "Name", True, True),
    ("  label", "Email", True, True),
    ("status bar", "Status", True, True),
    ("panel", "Empfänger", True, True),
    ("  label", "Name", True, True),
    ("  label", "Email", True, True),
    ("panel", "", True, True),
    ("  label", "Thema", True, True),
]
# Text boxes by name, with the strip that labels them and the panel the strip lies on.
MAIL_LABELLED = [("SMTP", "Sender"), ("Name", "Sender"), ("Email", "Sender"), ("Name", "Empfänger"),
                 ("Email", "Empfänger"), ("Thema", "")]
MAIL_WIDGETS = [("text", "Nachricht"), ("text", "Zeitlimit in Sekunden"), ("push button", "Email Senden"),
                ("progress bar", "Sendefortschritt")]

INFO_DRAWN = [
    ("panel", "Site's Title", True, True),
    ("panel", "URL entered", True, True),
    ("panel", "Location URL", True, True),
    # Below the design's controls: how the page came, here a page served over http://.
    ("label", "Connection: not encrypted", True, True),
    # and how many of its requests were blocked.
    ("label", "Blocked requests: *", True, True),
]
INFO_LABELLED = [("Site's Title", ""), ("URL entered", ""), ("Location URL", "")]
INFO_WIDGETS = [("push button", "Refresh"), ("push button", "Close"), ("push button", "Allow this site")]


def children(acc):
    """The children there are when asked; one that went away between the count and the fetch is
    skipped."""
    found = (acc.getChildAtIndex(i) for i in range(acc.childCount))
    return [child for child in found if child is not None]


def same_process(acc, other):
    # Read from the reference itself: nothing is asked of the process it names.
    return acc.app.bus_name == other.app.bus_name


def descendants(acc, depth=3):
    """Widgets below a window, a few levels deep, in the program's own process: the page that the
    view embeds from the page's process is not walked."""
    for child in children(acc):
        if not same_process(child, acc):
            continue
        yield child
        if depth > 1 and child.getRoleName() in ("panel", "scroll pane", "filler"):
            yield from descendants(child, depth - 1)


def has(acc, state):
    return acc.getState().contains(state)


class Screen:
    """The program's windows on the accessibility bus."""

    def __init__(self, pid):
        self.pid = pid
        self.app = driver.wait_for("the program on the accessibility bus", self._find_app)

    def _find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            if app is not None and app.get_process_id() == self.pid:
                return app
        return None

    def fresh(self):
        # Nothing read before may stand for what the program shows now.
        self.app.clear_cache()
        return self.app

    def window(self, name):
        def find():
            for w in children(self.fresh()):
                if w.name == name and has(w, SHOWING):
                    return w
            return None
        return driver.wait_for(f"the window {name!r} on the accessibility bus", find)

    def canvas(self, window):
        client = children(window)[0]
        return next(c for c in children(client) if c.getRoleName() == "filler")

    def view(self, window):
        """The HTML view: the filler beside the drawn controls that embeds the page."""
        client = children(window)[0]
        canvas = self.canvas(window)
        return next(c for c in children(client) if c.getRoleName() == "filler" and c.path != canvas.path)

    def named(self, window, role, name):
        for acc in descendants(window):
            if acc.getRoleName() == role and acc.name == name:
                return acc
        raise driver.Failure(f"no {role} named {name!r} in {window.name!r}")


def drawn_table(canvas):
    rows = []
    for acc in children(canvas):
        rows.append((acc.getRoleName(), acc.name, has(acc, SENSITIVE), has(acc, SHOWING)))
        for inner in children(acc):
            rows.append(("  " + inner.getRoleName(), inner.name, has(inner, SENSITIVE), has(inner, SHOWING)))
    return rows


def check_drawn(window, screen, expected):
    rows = drawn_table(screen.canvas(window))
    matches = len(rows) == len(expected) and all(
        got[0] == want[0] and got[2:] == want[2:] and
        (got[1].startswith(want[1][:-1]) if want[1].endswith("*") else got[1] == want[1])
        for got, want in zip(rows, expected))
    if not matches:
        raise driver.Failure(f"{window.name!r} reads\n  " + "\n  ".join(map(str, rows)) +
                             "\ninstead of\n  " + "\n  ".join(map(str, expected)))


def check_widgets(window, screen, expected):
    for role, name in expected:
        screen.named(window, role, name)


def check_labelled(window, role, expected):
    """Each text box's (or option mark's) labelled-by relation leads to the label of its name, on
    the panel named."""
    texts = [acc for acc in descendants(window) if acc.getRoleName() == role]
    seen = []
    for acc in texts:
        for relation in acc.getRelationSet():
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
                target = relation.getTarget(0)
                if acc.name != target.name:
                    raise driver.Failure(f"a {role} named {acc.name!r} is labelled by {target.name!r}")
                seen.append((target.name, target.parent.name if target.parent.getRoleName() == "panel" else ""))
    if sorted(seen) != sorted(expected):
        raise driver.Failure(f"{window.name!r}: {role}s labelled by {sorted(seen)}, not {sorted(expected)}")


def click(acc):
    action = acc.queryAction()
    if action.nActions < 1 or action.getName(0) != "click":
        raise driver.Failure(f"{acc.name!r} offers no click")
    action.doAction(0)


def enter_address(screen, main, address):
    box = screen.named(main, "text", "Adresse")
    box.queryEditableText().setTextContents(address)
    driver.wait_for("the address in the box", lambda: box.queryText().getText(0, -1) == address)
    click(screen.named(main, "push button", "go"))


def bottom_strip(window):
    """The background below the view: a strip along the bottom of the main window."""
    x, y, w, h = window.geometry()
    shot = subprocess.run(["import", "-window", "root", "-crop", f"{w - 40}x12+{x + 20}+{y + h - 24}", "-depth", "8",
                           "rgb:-"], capture_output=True).stdout
    return shot


def differing_share(a, b):
    pixels = min(len(a), len(b)) // 3
    differing = sum(1 for i in range(pixels) if max(abs(a[3 * i + k] - b[3 * i + k]) for k in range(3)) > 24)
    return differing / max(pixels, 1)


def embedded(view):
    """What the view offers a screen reader of its page: [] when nothing is embedded, else the
    page's root, which must answer (a reference to a process that has gone raises GLib.Error)."""
    view.clear_cache()
    roots = children(view)
    for root in roots:
        root.getRoleName()
    return roots


def page_text(view):
    """The page's heading and first paragraph as the view embeds them now, or None while the
    page's process has not embedded them yet (an object that goes away is fetched again later)."""
    try:
        found = {}

        def walk(acc, depth):
            role = acc.getRoleName()
            if role == "heading" and "heading" not in found:
                found["heading"] = acc.name
            elif role == "paragraph" and "paragraph" not in found:
                found["paragraph"] = acc.queryText().getText(0, -1)
            if depth > 0:
                for child in children(acc):
                    walk(child, depth - 1)

        for root in embedded(view):
            walk(root, 6)
        return found if len(found) == 2 else None
    except GLib.Error:
        return None


def test_page_content(binary, host):
    browser = driver.Browser(binary)
    try:
        screen = Screen(browser.proc.pid)
        window = browser.wait_window("Velmora")
        driver.enter_address(window, f"http://{host}/one.html")
        window = browser.wait_window("Velmora  -  First page")
        view = screen.view(screen.window("Velmora  -  First page"))
        first = driver.wait_for("the first page's process embedded in the view", lambda: embedded(view) or None)[0]

        # The page's process ends, as in a crash. Once the program has seen that (it says so in its
        # log), the view must not offer a reference to the ended process any more.
        processes = driver.page_processes(browser.proc.pid)
        if not processes:
            raise driver.Failure("no page process found below the program")
        for pid in processes:
            os.kill(pid, signal.SIGKILL)
        driver.wait_for("the program to see its page's process end",
                        lambda: "the page's web process has ended" in browser.log())
        try:
            embedded(screen.view(screen.window("Velmora  -  First page")))
        except GLib.Error as e:
            raise driver.Failure(f"the view still offers its ended page: {e.message}")

        # Another site, in a new page process: its content is read through the view.
        other = host.replace("127.0.0.1", "localhost")
        driver.enter_address(window, f"http://{other}/article.html")
        browser.wait_window("Velmora  -  Article")
        view = screen.view(screen.window("Velmora  -  Article"))
        text = driver.wait_for("the article's heading and paragraph over the accessibility bus",
                               lambda: page_text(view))
        if text != {"heading": "Rivers of the north", "paragraph": "The Velm runs cold and clear."}:
            raise driver.Failure(f"the view reads {text}")
        if embedded(view)[0].app.bus_name == first.app.bus_name:
            raise driver.Failure("the article was read from the ended page's process")
    finally:
        browser.close()


def test(binary):
    with tempfile.TemporaryDirectory() as home, driver.http_server(PAGES) as host:
        env = {"HOME": home, "XDG_CONFIG_HOME": f"{home}/config", "XDG_DATA_HOME": f"{home}/data",
               "XDG_CACHE_HOME": f"{home}/cache"}
        browser = driver.Browser(binary, extra_env=env)
        try:
            screen = Screen(browser.proc.pid)
            main = screen.window("Velmora")
            check_drawn(main, screen, MAIN_DRAWN)
            check_widgets(main, screen, MAIN_WIDGETS)
            # The find box's text is labelled by its strip, as the mail window's boxes are.
            check_labelled(main, "text", [("Suchen:", "")])
            canvas = screen.canvas(main)
            # (The bridge answers every action at once, before it runs; the refusal of a disabled
            # button's click is the in-process test's.)

            # Home, through the action, as the mouse's click would.
            click(next(c for c in children(canvas) if c.name == "Startseite"))
            driver.wait_for("the home page", lambda: screen.window("Velmora  -  Velmora Startseite"))
            enter_address(screen, screen.window("Velmora  -  Velmora Startseite"), f"http://{host}/one.html")
            screen.window("Velmora  -  First page")
            enter_address(screen, screen.window("Velmora  -  First page"), f"http://{host}/two.html")
            main = screen.window("Velmora  -  Second page")
            canvas = screen.canvas(main)
            back = driver.wait_for("the back button enabled",
                                   lambda: next((c for c in children(screen.canvas(screen.window(
                                       "Velmora  -  Second page"))) if c.name == "zurück" and has(c, SENSITIVE)), None))
            click(back)
            main = screen.window("Velmora  -  First page")

            # The skin chooser: "BG 3" through its radio button.
            x_main = browser.wait_window("Velmora  -  First page")
            before = bottom_strip(x_main)
            click(next(c for c in children(screen.canvas(main)) if c.name == "Skins und Info"))
            about = screen.window("About Velmora")
            check_drawn(about, screen, ABOUT_DRAWN)
            check_widgets(about, screen, ABOUT_WIDGETS)
            check_labelled(about, "radio button", [(f"BG {n}", "Skin-Browser") for n in range(1, 6)])
            radios = [screen.named(about, "radio button", f"BG {n}") for n in range(1, 6)]
            if any(has(r, CHECKED) for r in radios):
                raise driver.Failure("an option is selected when the About window opens")
            click(radios[2])
            driver.wait_for("BG 3 checked", lambda: has(screen.named(screen.window("About Velmora"), "radio button",
                                                                      "BG 3"), CHECKED))
            # The statistics reset button lies on the first background and goes with it.
            driver.wait_for("the reset button gone with the first background", lambda: not has(
                screen.named(screen.window("Velmora  -  First page"), "push button", "Statistik zurücksetzen"),
                SHOWING))
            driver.wait_for("the background changed", lambda: differing_share(before, bottom_strip(x_main)) > 0.3)

            # The mail window: text boxes labelled by their strips, the status line.
            click(next(c for c in children(screen.canvas(screen.window("Velmora  -  First page")))
                       if c.name == "Email schreiben"))
            mail = screen.window("Velmora Mailplugin")
            check_drawn(mail, screen, MAIL_DRAWN)
            check_widgets(mail, screen, MAIL_WIDGETS)
            check_labelled(mail, "text", MAIL_LABELLED)
            status = next(c for c in children(screen.canvas(mail)) if c.getRoleName() == "status bar")
            if status.getAttributes() is None or "live:polite" not in status.getAttributes():
                raise driver.Failure(f"the status line is no live region: {status.getAttributes()}")

            # The site information window.
            click(next(c for c in children(screen.canvas(screen.window("Velmora  -  First page")))
                       if c.name == "Info"))
            info = screen.window("Site information")
            check_drawn(info, screen, INFO_DRAWN)
            check_widgets(info, screen, INFO_WIDGETS)
            check_labelled(info, "text", INFO_LABELLED)
        finally:
            browser.close()

        test_page_content(binary, host)


if __name__ == "__main__":
    os.environ.pop("NO_AT_BRIDGE", None)
    driver.run(test)
