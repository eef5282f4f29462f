"""A page whose script never ends, in the real program: an address typed after it loads still goes
elsewhere, as in any browser. A page that stops answering after its load is asked about in a box
titled "Velmora" beside the main window, which stays usable: "Beenden" ends the page's process and
shows the design's failure page, and Refresh brings the page back; "Warten" asks again later, and the
box goes by itself once the page answers again (its process, stopped by the test, goes on); an
address typed while the box is open loads, and the close button ends the program.

Real: the program, GTK, WebKitGTK, the X server, an HTTP server on 127.0.0.1. WebKit calls a page's
process unresponsive once a key given to the page has gone unanswered for a while, so the test gives
the page a key, as a user who finds it frozen would."""

import os
import signal

import driver

FAILURE_CAPTION = "Velmora  -  Keine Seite zum Anzeigen"
HUNG_CAPTION = "Velmora  -  Haengt"
SECOND_CAPTION = "Velmora  -  Second page"
# The middle of the close button after the layout pass, on the client width of 10185 twips.
CLOSE_BUTTON = (10185 - 850 + 315, 600 + 195)

PAGES = {
    "/hung.html": "<html><head><title>Haengt</title></head><body>"
                  "<script>setTimeout(() => { for (;;) {} }, 100)</script></body></html>",
    "/two.html": "<html><head><title>Second page</title></head><body>two</body></html>",
}


def load(main, host, page, caption):
    driver.enter_address(main, f"{host}/{page}")
    driver.wait_for(f"the caption {caption!r}", driver.caption_is(main, caption))


def asked_about(browser, main):
    """Gives the page the focus and a key, which its held process leaves unanswered, and waits for the
    question that follows."""
    main.point_at_middle()
    driver.xdotool("click", "1")
    driver.key("Down")
    return driver.wait_box(browser, main, "the question about the page")


def signal_all(pids, number):
    for pid in pids:
        try:
            os.kill(pid, number)
        except ProcessLookupError:
            pass


def test_leaving(main, host):
    load(main, host, "hung.html", HUNG_CAPTION)
    load(main, host, "two.html", SECOND_CAPTION)


def test_end_the_page(browser, main, host):
    load(main, host, "hung.html", HUNG_CAPTION)
    box = asked_about(browser, main)
    driver.key("alt+b")
    driver.wait_for("the box to close", lambda: not box.visible())
    driver.wait_for("the failure page", driver.caption_is(main, FAILURE_CAPTION))
    driver.xdotool("windowfocus", "--sync", main.wid, check=False)
    driver.key("F5")
    driver.wait_for("the page back", driver.caption_is(main, HUNG_CAPTION))


def test_wait_until_it_answers(browser, main, host):
    load(main, host, "two.html", SECOND_CAPTION)
    # The page's processes are held as a long script would hold them, until the test lets them go.
    held = driver.page_processes(browser.proc.pid)
    if not held:
        raise driver.Failure("no page process found")
    signal_all(held, signal.SIGSTOP)
    try:
        box = asked_about(browser, main)
        driver.key("Return")  # "Warten", the default
        driver.wait_for("the box to close", lambda: not box.visible())
        again = driver.wait_box(browser, main, "the question asked again")
    finally:
        signal_all(held, signal.SIGCONT)
    driver.wait_for("the question to withdraw itself", lambda: not again.visible())
    if driver.boxes_beside(browser, main):
        raise driver.Failure("a box is still open after the page answered")
    if main.name() != SECOND_CAPTION:
        raise driver.Failure(f"the page did not stay: the caption is {main.name()!r}")


def test_usable_while_asked(browser, main, host):
    load(main, host, "hung.html", HUNG_CAPTION)
    box = asked_about(browser, main)
    # The box holds nothing up: the address box takes an address, which leaves the page.
    driver.xdotool("windowfocus", "--sync", main.wid, check=False)
    load(main, host, "two.html", SECOND_CAPTION)
    driver.wait_for("the question to withdraw itself", lambda: not box.visible())

    load(main, host, "hung.html", HUNG_CAPTION)
    asked_about(browser, main)
    driver.xdotool("windowfocus", "--sync", main.wid, check=False)
    main.click(*CLOSE_BUTTON)
    browser.wait_clean_exit()


def test(binary):
    with driver.http_server(PAGES) as host:
        browser = driver.Browser(binary)
        try:
            main = browser.wait_window("Velmora")
            test_leaving(main, host)
            test_end_the_page(browser, main, host)
            test_wait_until_it_answers(browser, main, host)
            test_usable_while_asked(browser, main, host)
        finally:
            browser.close()


if __name__ == "__main__":
    driver.run(test)
