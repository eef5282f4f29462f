"""Addresses remembered in the real program: the address box offers the pages visited below itself as
the user types, the most visited first and, among those visited as often, the most recent; choosing
one loads it. They survive a restart; a private run neither offers nor keeps any. The history keeps
at most its bound of pages and drops the oldest; a damaged history file is moved aside and said once.
An ordinary close leaves the history in its file, without SQLite's log beside it.
Real: the program, GTK, WebKitGTK, SQLite, the X server, a server on 127.0.0.1."""

import datetime
import os
import random
import sqlite3

import driver

TITLES = {"a": "Alpha Seite", "b": "Beta Seite", "c": "Gamma Seite", "d": "Delta Seite"}
PAGES = {f"/seiten/{name}.html": f"<!DOCTYPE html><html><head><title>{title}</title></head><body>{title}</body></html>"
         for name, title in TITLES.items()}
BOUND = 10000
MAIN_SIZE = (679, 564)


def caption(name):
    return "Velmora  -  " + TITLES[name]


def address(host, name):
    return f"{host}/seiten/{name}.html"


def others(browser, main):
    """The program's visible windows besides the main window: the list below the address box, or a
    message box."""
    return [w for w in browser.windows() if w.wid != main.wid]


def type_into_box(main, text):
    # Without a window manager the keyboard follows the pointer unless a window is given it.
    driver.xdotool("windowfocus", "--sync", main.wid, check=False)
    main.click(*driver.ADDRESS_BOX)
    driver.key("ctrl+a")
    driver.type_text(text)


def load(main, where, name):
    type_into_box(main, where)
    driver.key("Return")
    driver.wait_for(repr(caption(name)), driver.caption_is(main, caption(name)))


def choose(browser, main, typed, position, name):
    """Types, waits for the list, and chooses its entry at the position (1 is the first)."""
    type_into_box(main, typed)
    listed = driver.wait_for(f"the remembered pages for {typed!r}", lambda: others(browser, main))
    for _ in range(position):
        driver.key("Down")
    driver.key("Return")
    driver.wait_for(f"{caption(name)!r} from entry {position} for {typed!r}", driver.caption_is(main, caption(name)))
    driver.wait_for("the list to close", lambda: not listed[0].visible())


def end_with_ctrl_q(browser, main):
    driver.xdotool("windowfocus", "--sync", main.wid, check=False)
    driver.key("ctrl+q")
    browser.wait_clean_exit()


def closed_cleanly(home):
    """After an ordinary close the history's log has gone back into its file."""
    for companion in ("-wal", "-shm"):
        if os.path.exists(home.data("history.sqlite" + companion)):
            raise driver.Failure(f"history.sqlite{companion} is left after the close")


def remembered(home):
    with sqlite3.connect(home.data("history.sqlite")) as db:
        return {row[0]: row[1:] for row in db.execute("SELECT address, title, visits FROM pages")}


def test_offered_in_order_across_a_restart_and_not_in_private(binary, host):
    home = driver.Home()
    started = []
    try:
        first = driver.Browser(binary, home=home)
        started.append(first)
        main = first.wait_window("Velmora")
        for name in "babc":
            load(main, address(host, name), name)
        # Beta twice; Gamma and Alpha once each, Gamma later.
        choose(first, main, "seite", 3, "a")
        # Alpha and Beta twice each, Alpha later: Beta is second.
        choose(first, main, "seite", 2, "b")
        end_with_ctrl_q(first, main)
        home.wait_unused()
        closed_cleanly(home)

        again = driver.Browser(binary, home=home)
        started.append(again)
        main = again.wait_window("Velmora")
        # Beta three times, Alpha twice, Gamma once; a word of the title alone finds it too.
        choose(again, main, "seite", 3, "c")
        choose(again, main, "GAMMA", 1, "c")
        end_with_ctrl_q(again, main)
        home.wait_unused()
        closed_cleanly(home)
        kept = remembered(home)
        expected = {f"http://{address(host, n)}": (TITLES[n], visits) for n, visits in (("a", 2), ("b", 3), ("c", 3))}
        if kept != expected:
            raise driver.Failure(f"the history holds {kept}, not {expected}")

        private = driver.Browser(binary, home=home, args=["--private"])
        started.append(private)
        main = private.wait_window("Velmora")
        load(main, address(host, "d"), "d")
        # What the profile remembers is not offered: Enter loads the text as typed (no such page).
        type_into_box(main, f"{host}/seiten/b")
        driver.key("Return")
        driver.wait_for("the server's answer for the typed text", driver.caption_is(main, "Velmora  -  Error response"))
        if others(private, main):
            raise driver.Failure("the private run offered remembered pages")
        end_with_ctrl_q(private, main)
        home.wait_unused()
        if remembered(home) != expected:
            raise driver.Failure(f"the private run changed the history: {remembered(home)}")
    finally:
        for b in started:
            b.close()
        home.cleanup()


def test_bound(binary, host):
    """A full history drops the page visited longest ago for a new one."""
    home = driver.Home()
    try:
        os.makedirs(home.data())
        with sqlite3.connect(home.data("history.sqlite")) as db:
            db.execute("CREATE TABLE pages (address TEXT PRIMARY KEY NOT NULL, title TEXT NOT NULL DEFAULT '', "
                       "last_visit INTEGER NOT NULL, visits INTEGER NOT NULL DEFAULT 1)")
            db.executemany("INSERT INTO pages VALUES (?, 'alt', ?, 1)",
                           [(f"http://old{i}.test/", 1_000_000 + i) for i in range(BOUND)])
        browser = driver.Browser(binary, home=home)
        try:
            main = browser.wait_window("Velmora")
            load(main, address(host, "a"), "a")
            end_with_ctrl_q(browser, main)
        finally:
            browser.close()
        closed_cleanly(home)
        kept = remembered(home)
        if len(kept) != BOUND:
            raise driver.Failure(f"the history holds {len(kept)} pages, not {BOUND}")
        if "http://old0.test/" in kept or "http://old1.test/" not in kept:
            raise driver.Failure("the page dropped was not the one visited longest ago")
        if kept.get(f"http://{address(host, 'a')}") != (TITLES["a"], 1):
            raise driver.Failure("the new page is not in the history")
    finally:
        home.cleanup()


def test_damaged_history(binary, host):
    """Moved aside as it was, said once, and a new history works at once."""
    home = driver.Home()
    try:
        os.makedirs(home.data())
        damaged = random.Random(29).randbytes(16384)
        with open(home.data("history.sqlite"), "wb") as f:
            f.write(damaged)
        browser = driver.Browser(binary, home=home)
        try:
            main = browser.wait_window("Velmora")
            box = driver.wait_for("the message about the repair",
                                  lambda: next((w for w in others(browser, main) if w.geometry()[2:] != MAIN_SIZE), None))
            kept = home.data(f"history-damaged-{datetime.date.today().isoformat()}.sqlite")
            with open(kept, "rb") as f:
                if f.read() != damaged:
                    raise driver.Failure("the damaged history was not kept as it was")
            driver.xdotool("windowfocus", "--sync", box.wid, check=False)
            driver.key("Return")
            driver.wait_for("the message box to close", lambda: not box.visible())
            load(main, address(host, "a"), "a")
            choose(browser, main, "alpha", 1, "a")
            end_with_ctrl_q(browser, main)
        finally:
            browser.close()
        if remembered(home) != {f"http://{address(host, 'a')}": (TITLES["a"], 2)}:
            raise driver.Failure(f"the new history holds {remembered(home)}")
    finally:
        home.cleanup()


def test(binary):
    with driver.http_server(PAGES) as host:
        test_offered_in_order_across_a_restart_and_not_in_private(binary, host)
        test_bound(binary, host)
        test_damaged_history(binary, host)


if __name__ == "__main__":
    driver.run(test)
