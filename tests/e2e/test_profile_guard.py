"""The profile's guard in the real program. Without a usable session bus, a second program on the
same folders finds the profile locked, asks, and either ends or runs without saved data; with two
browsers writing at once, the profile's own keeps every cookie and stored value. A damaged cookie
database is moved aside, said once, and cookies set afterwards survive a restart. A data folder that
cannot be written is said, and pages keep their storage within the session. Real: the program,
GTK, WebKitGTK, SQLite, the X server, a server on 127.0.0.1."""

import datetime
import os
import random
import sqlite3
import subprocess

import driver
import pages

NO_BUS = {"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/bus"}
MAIN_SIZE = (679, 564)


def boxes(browser):
    """The program's message boxes: its windows other than the main window and the splash."""
    return [w for w in browser.windows("Velmora") if w.geometry()[2:] != MAIN_SIZE]


def answer(box, keys):
    driver.xdotool("windowfocus", "--sync", box.wid, check=False)
    driver.key(keys)
    driver.wait_for("the message box to close", lambda: not box.visible())


def end_with_ctrl_q(browser, main):
    main.raise_()
    driver.xdotool("windowfocus", "--sync", main.wid, check=False)
    driver.key("ctrl+q")
    browser.wait_clean_exit()


def load(main, address, caption):
    driver.enter_address(main, address)
    driver.wait_for(repr(caption), driver.caption_is(main, caption))


def test_locked_profile_and_concurrent_writers(binary, host):
    home = driver.Home()
    started = []

    def start(args=(), **kw):
        b = driver.Browser(binary, home=home, args=args, extra_env=NO_BUS, **kw)
        started.append(b)
        return b

    try:
        first = start()
        first_main = first.wait_window("Velmora")
        if not os.path.exists(home.data("lock")):
            raise driver.Failure("the profile's lock file is missing")

        # A second program (here with no bus address at all) asks; "Beenden" is the default.
        second = driver.Browser(binary, home=home, unset_env=["DBUS_SESSION_BUS_ADDRESS"])
        started.append(second)
        box = driver.wait_for("the question of the second program", lambda: next(iter(second.windows()), None))
        if box.name() != "Velmora":
            raise driver.Failure(f"the question's caption is {box.name()!r}")
        answer(box, "Return")
        second.wait_clean_exit()

        # The third chooses to run without saved data.
        third = start()
        box = driver.wait_for("the question of the third program", lambda: next(iter(third.windows()), None))
        answer(box, "alt+o")
        third_main = third.wait_window("Velmora")

        # Both write at once: the profile's browser into its folders, the other into memory.
        first_main.raise_()
        driver.enter_address(first_main, f"{host}/writer.html?who=a")
        third_main.raise_()
        driver.enter_address(third_main, f"{host}/writer.html?who=b")
        driver.wait_for("the first's values", driver.caption_is(first_main, "Velmora  -  done a"))
        driver.wait_for("the third's values", driver.caption_is(third_main, "Velmora  -  done b"))
        end_with_ctrl_q(first, first_main)
        end_with_ctrl_q(third, third_main)
        home.wait_unused()

        again = start()
        main = again.wait_window("Velmora")
        expected = pages.reader_title({"a": (pages.COUNT, pages.COUNT), "b": (0, 0)})
        load(main, f"{host}/reader.html?who=a,b", expected)
        if "database is locked" in again.log() + first.log():
            raise driver.Failure("a program found the database locked")
    finally:
        for b in started:
            b.close()
        home.cleanup()


def damaged_pages(path):
    """A real cookie database, then its pages after the first overwritten."""
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, name TEXT, value TEXT, host TEXT)")
    db.executemany("INSERT INTO moz_cookies (name, value, host) VALUES (?, ?, ?)",
                   [(f"n{i}", "v" * 60, "old.test") for i in range(400)])
    db.commit()
    db.close()
    size = os.path.getsize(path)
    with open(path, "r+b") as f:
        f.seek(4096)
        f.write(bytes((0xA5 ^ (i * 31)) & 0xFF for i in range(size - 4096)))


def random_bytes(path):
    with open(path, "wb") as f:
        f.write(random.Random(27).randbytes(16384))


def test_damaged_cookie_database(binary, host, make):
    home = driver.Home()
    started = []
    try:
        os.makedirs(home.data())
        make(home.data("cookies.sqlite"))
        with open(home.data("cookies.sqlite"), "rb") as f:
            damaged = f.read()

        first = driver.Browser(binary, home=home)
        started.append(first)
        main = first.wait_window("Velmora")
        box = driver.wait_for("the message about the repair", lambda: next(iter(boxes(first)), None))
        kept = home.data(f"cookies-damaged-{datetime.date.today().isoformat()}.sqlite")
        with open(kept, "rb") as f:
            if f.read() != damaged:
                raise driver.Failure("the damaged file was not kept as it was")
        answer(box, "Return")
        load(main, f"{host}/writer.html?who=a", "Velmora  -  done a")
        end_with_ctrl_q(first, main)
        home.wait_unused()

        again = driver.Browser(binary, home=home)
        started.append(again)
        main = again.wait_window("Velmora")
        load(main, f"{host}/reader.html?who=a", pages.reader_title({"a": (pages.COUNT, pages.COUNT)}))
        if boxes(again):
            raise driver.Failure("the repair was said again")
        if sorted(n for n in os.listdir(home.data()) if "damaged" in n) != [os.path.basename(kept)]:
            raise driver.Failure(f"the data folder holds {os.listdir(home.data())}")
    finally:
        for b in started:
            b.close()
        home.cleanup()


def test_unwritable_folder(binary, host):
    home = driver.Home()
    try:
        os.makedirs(os.path.dirname(home.data()))
        if os.geteuid() == 0:
            # The superuser writes into any folder whatever its mode: a file takes the folder's place.
            open(home.data(), "w").close()
        else:
            os.makedirs(home.data())
            os.chmod(home.data(), 0o500)
        browser = driver.Browser(binary, home=home)
        try:
            main = browser.wait_window("Velmora")
            box = driver.wait_for("the message about the folder", lambda: next(iter(boxes(browser)), None))
            answer(box, "Return")
            # Stored values work within the session: a second page of the site sees the first's.
            load(main, f"{host}/writer.html?who=a", "Velmora  -  done a")
            load(main, f"{host}/reader.html?who=a", pages.reader_title({"a": (pages.COUNT, pages.COUNT)}))
            if "cannot write into " + home.data() not in browser.log():
                raise driver.Failure("the log does not name the folder")
        finally:
            browser.close()
    finally:
        if os.path.isdir(home.data()):
            os.chmod(home.data(), 0o700)
        home.cleanup()


def test(binary):
    with driver.http_server(pages.PAGES) as host:
        test_locked_profile_and_concurrent_writers(binary, host)
        test_damaged_cookie_database(binary, host, random_bytes)
        test_damaged_cookie_database(binary, host, damaged_pages)
        test_unwritable_folder(binary, host)


if __name__ == "__main__":
    driver.run(test)
