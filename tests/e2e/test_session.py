"""The page kept across a crash in the real program. After several pages and a kill -9, the next
start asks after the splash; "Ja" brings the page back with its history, so that back leads through
the pages before it. A run that is killed right after its restore is not offered back, and says so;
a clean close leaves nothing to offer; "Nein" leaves the window as at any start; a private run keeps
no file. A history that holds a form's answer is not kept, since WebKit would write the form's data
(a password) with it. Real: the program, GTK, WebKitGTK, the X server, a server on 127.0.0.1."""

import os
import signal

import driver
import test_browse
import test_page_questions as questions
import test_profile_guard as guard

PAGES = {f"/p{i}.html": f"<html><head><title>Seite {i}</title></head><body>{i}</body></html>" for i in range(1, 6)}


def kept_page(home):
    """The address and the loading flag of the page kept in the home's data folder, or None."""
    try:
        with open(home.data("session"), "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return None
    fields, at = {}, data.index(b"\n") + 1
    while at < len(data):
        name, length = data[at:data.index(b"\n", at)].split(b" ")
        at = data.index(b"\n", at) + 1
        fields[name.decode()] = data[at:at + int(length)]
        at += int(length) + 1
    return fields["address"].decode(), fields["loading"] == b"1", fields["state"]


def marker(home):
    """What the marker of a running program says, or None."""
    try:
        with open(home.data("running"), "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def wait_kept(home, address):
    """Waits until the page is kept as loaded; returns the history kept with it, in WebKit's form."""
    return driver.wait_for(f"{address} to be kept",
                           lambda: (kept_page(home) or (None,))[:2] == (address, False) and kept_page(home)[2])


def kill(browser):
    browser.proc.send_signal(signal.SIGKILL)
    browser.proc.wait()
    browser.home.wait_unused()


def the_question(browser):
    return driver.wait_for("the question about the last page", lambda: next(iter(guard.boxes(browser)), None))


def go_back(main, caption):
    """Presses and releases back once it takes a press, and waits for the page before."""
    def press_until_it_takes():
        main.press(*test_browse.BACK)
        try:
            driver.wait_for("the pressed image", lambda: test_browse.mostly_blue(main), timeout=0.5)
            return True
        except driver.Failure:
            driver.xdotool("mouseup", 1)
            return False
    driver.wait_for("the back button to take a press", press_until_it_takes)
    main.release()
    driver.wait_for(repr(caption), driver.caption_is(main, caption))
    driver.wait_for("the back button's released image", lambda: not test_browse.mostly_blue(main))


SECRET = "Geheimnis-4711"
# A login form with a button over the whole page, so that a click anywhere in the view sends it to
# the page questions' server, whose answer to it is "Bestellt".
questions.PAGES["/anmelden"] = (
    "<html><head><title>Anmelden</title></head><body style='margin:0'><form method=post action=/ordered>"
    f"<input type=password name=pw value={SECRET}>"
    "<button style='position:fixed;left:0;top:0;width:100%;height:100%'>Anmelden</button></form></body></html>")


def test_form_data_is_not_kept(binary):
    with driver.http_server(PAGES) as host, questions.serving() as form_server:
        form_host = f"127.0.0.1:{form_server.server_address[1]}"
        browser = driver.Browser(binary)
        try:
            main = browser.wait_window("Velmora")
            guard.load(main, f"{host}/p1.html", "Velmora  -  Seite 1")
            wait_kept(browser.home, f"http://{host}/p1.html")
            guard.load(main, f"{form_host}/anmelden", "Velmora  -  Anmelden")
            main.click(3000, 4000)
            driver.wait_for("the form's answer", driver.caption_is(main, "Velmora  -  Bestellt"))
            # The form's answer is kept or the kept page removed, whichever the program does.
            answer_page = f"http://{form_host}/ordered"
            kept = driver.wait_for("the form's answer to reach the kept page",
                                   lambda: [kept_page(browser.home)] if (kept_page(browser.home) or (answer_page,))[0]
                                   == answer_page else None)[0]
            for folder, _, files in os.walk(browser.home.data()):
                for name in files:
                    with open(os.path.join(folder, name), "rb") as f:
                        if SECRET.encode() in f.read():
                            raise driver.Failure(f"the form's password reached {name}")
            if kept is not None:
                raise driver.Failure("a history with a form's answer was kept")
        finally:
            browser.close()


def test(binary):
    test_form_data_is_not_kept(binary)
    test_crash_and_restart(binary)


def test_crash_and_restart(binary):
    with driver.http_server(PAGES) as host:
        home = driver.Home()
        started = []

        def start(args=()):
            browser = driver.Browser(binary, home=home, args=args)
            started.append(browser)
            return browser, browser.wait_window("Velmora")

        try:
            # Five pages, so four behind the last, then a crash.
            browser, main = start()
            for i in range(1, 6):
                guard.load(main, f"{host}/p{i}.html", f"Velmora  -  Seite {i}")
            wait_kept(home, f"http://{host}/p5.html")
            kill(browser)

            # "Ja", the default: the last page, and back through the four before it; then a clean close.
            browser, main = start()
            guard.answer(the_question(browser), "Return")
            driver.wait_for("the page put back", driver.caption_is(main, "Velmora  -  Seite 5"))
            for i in range(4, 0, -1):
                go_back(main, f"Velmora  -  Seite {i}")
            guard.end_with_ctrl_q(browser, main)
            if os.path.exists(home.data("running")):
                raise driver.Failure("a clean close left the marker of a running program")

            # After a clean close nothing is offered.
            browser, main = start()
            guard.load(main, f"{host}/p3.html", "Velmora  -  Seite 3")
            if guard.boxes(browser):
                raise driver.Failure("a question after a clean close")
            wait_kept(home, f"http://{host}/p3.html")
            kill(browser)

            # Killed as soon as its restore is marked: the page may be what ends the run, so the next
            # start does not offer it again.
            browser, main = start()
            guard.answer(the_question(browser), "Return")
            driver.wait_for("the restore to be marked", lambda: marker(home) == b"restored\n")
            kill(browser)
            browser, main = start()
            driver.wait_for("the word that the page is not offered", lambda: "not offered again" in browser.log())
            guard.load(main, f"{host}/p2.html", "Velmora  -  Seite 2")
            if guard.boxes(browser):
                raise driver.Failure("the page was offered after a crash right after its restore")
            wait_kept(home, f"http://{host}/p2.html")
            kill(browser)

            # "Nein": the window as at any start; the next page's history begins with it alone.
            browser, main = start()
            guard.answer(the_question(browser), "alt+n")
            guard.load(main, f"{host}/p4.html", "Velmora  -  Seite 4")
            history = wait_kept(home, f"http://{host}/p4.html")
            if b"/p2.html" in history:
                raise driver.Failure("the last page came back after Nein")
            guard.end_with_ctrl_q(browser, main)

            # A private run in a home of its own keeps no file, even when it is killed.
            private_home = driver.Home()
            private = driver.Browser(binary, home=private_home, args=["--private"])
            started.append(private)
            private_main = private.wait_window("Velmora")
            guard.load(private_main, f"{host}/p1.html", "Velmora  -  Seite 1")
            guard.load(private_main, f"{host}/p2.html", "Velmora  -  Seite 2")
            kill(private)
            for name in ("session", "running"):
                if os.path.exists(private_home.data(name)):
                    raise driver.Failure(f"a private run left {name}")
            private_home.cleanup()
        finally:
            for b in started:
                b.close()
            home.cleanup()


if __name__ == "__main__":
    driver.run(test)
