"""The list of remembered pages below the address box in the real program, as a user and a screen
reader meet it: its rows read against what is drawn behind them on each of the five skins (contrast
measured from a screenshot), it is a list on the accessibility bus whose rows are named by title and
address, one row is drawn one row high, and Down, Up, Enter and a click choose a row, which loads
as Enter in the box does, both without a window manager and under one (openbox).

The history is written before the program starts, as a restart after those visits leaves it.

Real: the program, GTK and its accessibility bridge, WebKitGTK, SQLite, the X server, openbox, the
session bus and the accessibility bus (dbus-run-session and at-spi2-core), Debian's pyatspi,
ImageMagick's import for the screenshots, a local HTTP server on 127.0.0.1. Nothing is faked.
"""

import os
import sqlite3
import subprocess
import tempfile

import pyatspi

import driver
from test_accessibility import Screen, children, click, has
from test_full_screen import start_window_manager
from test_profile_guard import end_with_ctrl_q

# Title, path, visits: the list offers them in this order for "zebra".
REMEMBERED = [("Zebra Crossing", "/zebra.html", 30), ("Zebra Finch", "/finch.html", 20), ("Zebra Dun", "/dun.html", 10)]
PAGES = {path: f"<!DOCTYPE html><html><head><title>{title}</title></head><body>{title}</body></html>"
         for title, path, _ in REMEMBERED}
LIST_NAME = "Besuchte Seiten"
ADDRESS_BOX_HEIGHT = 315 // driver.TWIPS_PER_PIXEL
MIN_CONTRAST = 4.5


def remember(home, host):
    os.makedirs(home.data())
    with sqlite3.connect(home.data("history.sqlite")) as db:
        db.execute("CREATE TABLE pages (address TEXT PRIMARY KEY NOT NULL, title TEXT NOT NULL DEFAULT '', "
                   "last_visit INTEGER NOT NULL, visits INTEGER NOT NULL DEFAULT 1)")
        db.executemany("INSERT INTO pages VALUES (?, ?, 1000000, ?)",
                       [(f"http://{host}{path}", title, visits) for title, path, visits in REMEMBERED])


def row_names(host):
    return [f"{title}, http://{host}{path}" for title, path, _ in REMEMBERED]


def point_at(acc):
    x, y, w, h = extents(acc)
    where = (x + w // 4, y + h // 2)
    driver.xdotool("mousemove", *where)
    driver.wait_for(f"the pointer on {acc.name!r}", lambda: driver.pointer() == where)


def click_at_middle(acc):
    point_at(acc)
    driver.xdotool("click", 1)


def type_into_box(screen, main, text):
    # The box's place comes from the bus: under a window manager the X server's view of the main
    # window's place includes the frame.
    click_at_middle(screen.named(screen.window(main.name()), "text", "Adresse"))
    driver.key("ctrl+a")
    driver.type_text(text)


def list_window(browser, main):
    """The list's window on the X server, while it is shown."""
    return next((w for w in browser.windows() if w.wid != main.wid), None)


def shown_list(screen):
    """The list on the accessibility bus while it shows, with its rows: (list, [row, ...])."""
    for window in children(screen.fresh()):
        if window.name == LIST_NAME and has(window, pyatspi.STATE_SHOWING):
            lists = [c for c in children(window) if c.getRoleName() == "list box"]
            if lists:
                return lists[0], children(lists[0])
    return None


def wait_for_rows(screen, names):
    """The list once it shows the rows named, in order."""
    def rows():
        found = shown_list(screen)
        return found if found and [r.name for r in found[1]] == names else None
    return driver.wait_for(f"the list of {names} on the accessibility bus", rows)


def extents(acc):
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def luminance(rgb):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = map(linear, rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    hi, lo = sorted((luminance(a), luminance(b)), reverse=True)
    return (hi + 0.05) / (lo + 0.05)


def screen_pixels(x, y, w, h):
    raw = subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw) - 2, 3)]


def labels(row):
    """The texts a row shows, as the accessibility bus has them."""
    found = []
    for child in children(row):
        found += [child] if child.getRoleName() == "label" else labels(child)
    return found


def drawn_contrast(text):
    """The contrast of a text against what is drawn behind it, from a screenshot once it is drawn
    (two looks in a row see the same pixels, and not one colour alone): the colour most of its
    place shows is its background, and the pixel that stands out from it most is its text
    (anti-aliasing only lowers the figure)."""
    last = [None]

    def steady():
        now = screen_pixels(*extents(text))
        seen, last[0] = last[0], now
        return now if now == seen and len(set(now)) > 1 else None
    pixels = driver.wait_for(f"{text.name!r} drawn", steady)
    counts = {}
    for p in pixels:
        counts[p] = counts.get(p, 0) + 1
    background = max(counts, key=counts.get)
    return max(contrast(background, p) for p in pixels)


def choose_skin(screen, main_name, n):
    canvas = screen.canvas(screen.window(main_name))
    click(next(c for c in children(canvas) if c.name == "Skins und Info"))
    about = screen.window("About Velmora")
    click(screen.named(about, "radio button", f"BG {n}"))
    driver.wait_for(f"BG {n} checked",
                    lambda: has(screen.named(screen.window("About Velmora"), "radio button", f"BG {n}"),
                                pyatspi.STATE_CHECKED))
    click(screen.named(about, "push button", "OK"))
    driver.wait_for("the About window to close",
                    lambda: not any(w.name == "About Velmora" and has(w, pyatspi.STATE_SHOWING)
                                    for w in children(screen.fresh())))


def check_readable_on_each_skin(browser, screen, main, host):
    for skin in range(1, 6):
        choose_skin(screen, main.name(), skin)
        type_into_box(screen, main, "zebra")
        _, rows = wait_for_rows(screen, row_names(host))
        if [r.getRoleName() for r in rows] != ["list item"] * len(REMEMBERED):
            raise driver.Failure(f"the list's rows are {[r.getRoleName() for r in rows]}")
        # The first row both as it is offered and as Down selects it.
        for state in ("offered", "selected"):
            for i, row in enumerate(rows):
                # The address and the title, each against what is drawn behind it.
                texts = labels(row)
                if [t.name for t in texts] != row.name.split(", ")[::-1]:
                    raise driver.Failure(f"row {i + 1} shows {[t.name for t in texts]}")
                for text in texts:
                    measured = drawn_contrast(text)
                    if measured < MIN_CONTRAST:
                        raise driver.Failure(f"on skin {skin}, {text.name!r} in row {i + 1} ({state}) reads at "
                                             f"{measured:.2f}:1")
            if state == "offered":
                driver.key("Down")
                driver.wait_for("the first row selected", lambda: has(rows[0], pyatspi.STATE_SELECTED))
        driver.key("Escape")
        driver.wait_for("the list to close on Esc", lambda: not list_window(browser, main))


def check_one_row_high(browser, screen, main, host):
    type_into_box(screen, main, "crossing")
    _, rows = wait_for_rows(screen, row_names(host)[:1])
    row_height = driver.wait_for("the row laid out", lambda: extents(rows[0])[3] > 1 and extents(rows[0])[3])
    window = driver.wait_for("the list's window", lambda: list_window(browser, main))
    list_height = window.geometry()[3]
    if not 0 < row_height <= ADDRESS_BOX_HEIGHT or list_height > row_height + 2:
        raise driver.Failure(f"one row is {row_height} px high in a list of {list_height} px")
    driver.key("Escape")
    driver.wait_for("the list to close", lambda: not list_window(browser, main))


def check_choosing(browser, screen, main, host):
    """Down, Down, Up and Enter choose the first row; Down, Down and Enter the second; a click the
    third; Down and Enter the first again after typing with the pointer on the list. Each loads its
    page and leaves its address in the box."""
    caption = lambda title: "Velmora  -  " + title

    def loaded(index):
        title, path, _ = REMEMBERED[index]
        driver.wait_for(f"{title!r} loaded", driver.caption_is(main, caption(title)))
        driver.wait_for("the list to close", lambda: not list_window(browser, main))
        box = screen.named(screen.window(caption(title)), "text", "Adresse")
        if box.queryText().getText(0, -1) != f"http://{host}{path}":
            raise driver.Failure(f"the box holds {box.queryText().getText(0, -1)!r} after choosing {title!r}")

    for keys, index in ((["Down", "Down", "Up"], 0), (["Down", "Down"], 1)):
        type_into_box(screen, main, "zebra")
        _, rows = wait_for_rows(screen, row_names(host))
        for name in keys:
            driver.key(name)
        driver.wait_for(f"row {index + 1} selected", lambda: has(rows[index], pyatspi.STATE_SELECTED))
        driver.key("Return")
        loaded(index)

    type_into_box(screen, main, "zebra")
    _, rows = wait_for_rows(screen, row_names(host))
    click_at_middle(rows[2])
    loaded(2)

    # With the pointer resting on the list (without a window manager the keyboard follows it
    # there), typing goes on into the box and Down and Enter still choose from the list.
    type_into_box(screen, main, "zeb")
    _, rows = wait_for_rows(screen, row_names(host))
    point_at(rows[2])
    driver.wait_for("the row under the pointer selected", lambda: has(rows[2], pyatspi.STATE_SELECTED))
    driver.type_text("ra")
    box = screen.named(screen.window(caption(REMEMBERED[2][0])), "text", "Adresse")
    driver.wait_for("the typing in the box", lambda: box.queryText().getText(0, -1) == "zebra")
    driver.key("Down")
    driver.wait_for("the first row selected", lambda: has(rows[0], pyatspi.STATE_SELECTED))
    driver.key("Return")
    loaded(0)


def test(binary):
    with driver.http_server(PAGES) as host:
        home = driver.Home()
        try:
            remember(home, host)
            browser = driver.Browser(binary, home=home)
            try:
                screen = Screen(browser.proc.pid)
                main = browser.wait_window("Velmora")
                check_readable_on_each_skin(browser, screen, main, host)
                check_one_row_high(browser, screen, main, host)
                check_choosing(browser, screen, main, host)
                # Ended as a user ends it: after a killed run the next start would first ask about the
                # last session, and that question, not the main window, would have the keyboard.
                end_with_ctrl_q(browser, main)
            finally:
                browser.close()
            home.wait_unused()

            with tempfile.TemporaryDirectory() as wm_home:
                wm = start_window_manager(wm_home)
                try:
                    browser = driver.Browser(binary, home=home)
                    try:
                        screen = Screen(browser.proc.pid)
                        main = browser.wait_window("Velmora")
                        driver.wait_for("the window to have the keyboard",
                                        lambda: driver.xdotool("getactivewindow", check=False) == main.wid)
                        check_choosing(browser, screen, main, host)
                    finally:
                        browser.close()
                finally:
                    wm.terminate()
                    wm.wait()
        finally:
            home.cleanup()


if __name__ == "__main__":
    os.environ.pop("NO_AT_BRIDGE", None)
    driver.run(test)
