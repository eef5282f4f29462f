"""Keys in the real program: an address given on the command line opens after the splash window; a
click into the page's search field and Enter submit the page's form (Enter goes to the page, not
to the window's "go" button); Alt+Left goes back and Alt+Right forward, each pressed at once after
the page before it, and Ctrl+Q ends through the close sequence. Pages come from a server on
127.0.0.1; the program gets its own empty home and XDG folders."""

import tempfile

import driver

# The view's top-left corner lies at 0, 990 twips; the search field fills the page's top-left corner.
SEARCH_FIELD = (20 * 15, 990 + 20 * 15)

PAGES = {
    "/search.html": "<html><head><title>Search</title><style>body{margin:0} input{position:absolute;left:0;"
                    "top:0;width:300px;height:40px}</style></head><body><form action=\"/found.html\">"
                    "<input name=\"q\" autofocus></form></body></html>",
    "/found.html": "<html><head><title>Found</title><script>document.title = 'Found ' + location.search;"
                   "</script></head><body>found</body></html>",
}


def test(binary):
    with driver.http_server(PAGES) as host, tempfile.TemporaryDirectory() as home:
        env = {"HOME": home, "XDG_DATA_HOME": f"{home}/data", "XDG_CACHE_HOME": f"{home}/cache",
               "XDG_CONFIG_HOME": f"{home}/config"}
        browser = driver.Browser(binary, extra_env=env, args=[f"http://{host}/search.html"])
        try:
            main = browser.wait_window("Velmora  -  Search")
            main.click(*SEARCH_FIELD)
            driver.type_text("velmora")
            driver.key("Return")
            driver.wait_for("the submitted search", driver.caption_is(main, "Velmora  -  Found ?q=velmora"))

            # Each step right after the page before it has shown, before the history timer's next tick
            # has enabled its button, back to the page whose field takes the focus and forward again.
            driver.key("alt+Left")
            driver.wait_for("the search page again", driver.caption_is(main, "Velmora  -  Search"))
            driver.key("alt+Right")
            driver.wait_for("the result again", driver.caption_is(main, "Velmora  -  Found ?q=velmora"))

            driver.key("ctrl+q")
            browser.wait_clean_exit()
        finally:
            browser.close()


if __name__ == "__main__":
    driver.run(test)
