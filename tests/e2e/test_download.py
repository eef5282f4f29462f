"""A download in the real program: a click on a link to a file the view cannot show saves the file
whole into the download folder of the program's own home, a message box says where it went, and the
page and its caption stay. Pages and the file come from a server on 127.0.0.1."""

import os

import driver

VIEW_MIDDLE = (4207, 990 + 3487)  # the middle of the HTML view

CONTENT = "".join(f"Zeile {n}: Velmora l\u00e4dt herunter.\n" for n in range(20000))
PAGES = {
    "/links.html": "<html><head><title>Links</title></head><body>"
                   "<a href=\"/report.bin\" style=\"position:fixed;inset:0;display:block\">report</a></body></html>",
    "/report.bin": CONTENT,
}


def test(binary):
    with driver.http_server(PAGES) as host:
        browser = driver.Browser(binary)
        try:
            main = browser.wait_window("Velmora")
            driver.enter_address(main, f"{host}/links.html")
            driver.wait_for("the page's title", driver.caption_is(main, "Velmora  -  Links"))

            main.click(*VIEW_MIDDLE)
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
