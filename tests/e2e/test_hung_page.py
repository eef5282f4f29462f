"""A page whose script never ends cannot keep the real program from going elsewhere: an address
typed after it loads, as in any browser. Pages come from a server on 127.0.0.1."""

import driver

PAGES = {
    "/hung.html": "<html><head><title>Haengt</title></head><body>"
                  "<script>setTimeout(() => { for (;;) {} }, 100)</script></body></html>",
    "/two.html": "<html><head><title>Second page</title></head><body>two</body></html>",
}


def test(binary):
    with driver.http_server(PAGES) as host:
        browser = driver.Browser(binary)
        try:
            main = browser.wait_window("Velmora")
            driver.enter_address(main, f"{host}/hung.html")
            driver.wait_for("the hung page's title", lambda: main.name() == "Velmora  -  Haengt")
            driver.enter_address(main, f"{host}/two.html")
            driver.wait_for("the next page's title", lambda: main.name() == "Velmora  -  Second page")
        finally:
            browser.close()


if __name__ == "__main__":
    driver.run(test)
