"""A download in the real program: a click on a link to a file the view cannot show saves the file
whole into the download folder of the program's own home, a message box says where it went, and the
page and its caption stay. Ending the program while a download runs asks first: "Nein" keeps the
program and the download, "Ja" ends both and leaves no partial file. Pages and the files come from
a server on 127.0.0.1."""

import os
import threading
import time

import driver

VIEW_MIDDLE = (4207, 990 + 3487)  # the middle of the HTML view

CONTENT = "".join(f"Zeile {n}: Velmora l\u00e4dt herunter.\n" for n in range(20000))
PAGES = {
    "/links.html": "<html><head><title>Links</title></head><body>"
                   "<a href=\"/report.bin\" style=\"position:fixed;inset:0;display:block\">report</a></body></html>",
    "/report.bin": CONTENT,
    "/slow.html": "<html><head><title>Langsam</title></head><body>"
                  "<a href=\"/slow.bin\" style=\"position:fixed;inset:0;display:block\">slow</a></body></html>",
}
SLOW_SIZE = 200 * 1024 * 1024
sent = {"bytes": 0}
sent_lock = threading.Lock()


def slow_file(request):
    """200 MB announced, 64 KiB every 20 ms: it runs until the browser goes away."""
    request.send_response(200)
    request.send_header("Content-Type", "application/octet-stream")
    request.send_header("Content-Length", str(SLOW_SIZE))
    request.end_headers()
    chunk = b"\0" * 65536
    for _ in range(SLOW_SIZE // len(chunk)):
        request.wfile.write(chunk)
        with sent_lock:
            sent["bytes"] += len(chunk)
        time.sleep(0.02)


def sent_bytes():
    with sent_lock:
        return sent["bytes"]


def click_link_page(browser, host, page, title):
    """Opens a page whose link covers the view, and clicks it."""
    main = browser.wait_window("Velmora")
    driver.enter_address(main, f"{host}/{page}")
    driver.wait_for("the page's title", driver.caption_is(main, f"Velmora  -  {title}"))
    main.click(*VIEW_MIDDLE)
    return main


def test_end_during_download(binary, host):
    browser = driver.Browser(binary)
    try:
        main = click_link_page(browser, host, "slow.html", "Langsam")
        driver.wait_for("the download's progress", lambda: "Herunterladen: slow.bin" in main.name())
        folder = os.path.join(browser.home.name, "Downloads")

        # "Nein", the default: the program and the download go on.
        driver.key("ctrl+q")
        box = driver.wait_for("the question", lambda: next(
            (w for w in browser.windows("Velmora") if w.wid != main.wid), None))
        driver.xdotool("windowfocus", "--sync", box.wid, check=False)
        driver.key("Return")
        driver.wait_for("the question to close", lambda: not box.visible())
        before = sent_bytes()
        driver.wait_for("the download to go on", lambda: sent_bytes() > before + 1024 * 1024)
        if not browser.running() or not main.visible():
            raise driver.Failure("the program ended although the answer was no")

        # "Ja": the program ends and the partial file goes.
        driver.xdotool("windowfocus", "--sync", main.wid, check=False)
        driver.key("ctrl+q")
        box = driver.wait_for("the question again", lambda: next(
            (w for w in browser.windows("Velmora") if w.wid != main.wid), None))
        driver.xdotool("windowfocus", "--sync", box.wid, check=False)
        driver.key("alt+j")
        browser.wait_clean_exit()
        browser.home.wait_unused()
        left = os.listdir(folder) if os.path.isdir(folder) else []
        if left:
            raise driver.Failure(f"the download folder still holds {left}")
    finally:
        browser.close()


def test(binary):
    with driver.http_server(PAGES, {"/slow.bin": slow_file}) as host:
        test_end_during_download(binary, host)
        browser = driver.Browser(binary)
        try:
            main = click_link_page(browser, host, "links.html", "Links")
            saved = os.path.join(browser.home.name, "Downloads", "report.bin")
            box = browser.wait_window("Velmora")
            with open(saved, encoding="utf-8") as f:
                if f.read() != CONTENT:
                    raise driver.Failure("the saved file is not the whole file")
            leftovers = sorted(os.listdir(os.path.dirname(saved)))
            if leftovers != ["report.bin"]:
                raise driver.Failure(f"the download folder holds {leftovers}")
            driver.xdotool("windowactivate", "--sync", box.wid, check=False)
            driver.key("Return")
            driver.wait_for("the message box to close", lambda: not box.visible())
            driver.wait_for("the page's caption again", driver.caption_is(main, "Velmora  -  Links"))
        finally:
            browser.close()


if __name__ == "__main__":
    driver.run(test)
