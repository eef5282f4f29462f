"""Browsing in the real program: an address typed into the address box and confirmed with Enter
loads in the view and its title shows in the caption; the back button, pressed, left with the
pointer and released elsewhere, goes back. Pages come from a server on 127.0.0.1."""

import subprocess

import driver

BACK = (150 + 187, 120 + 187)           # the back button's middle
BACK_BOX = (150 // 15, 120 // 15, 25, 25)

PAGES = {
    "/one.html": "<html><head><title>First page</title></head><body>one</body></html>",
    "/two.html": "<html><head><title>Second page</title></head><body>two</body></html>",
}


def mostly_blue(window):
    """Whether the back button shows its pressed (blue) image."""
    x, y, _, _ = window.geometry()
    bx, by, w, h = BACK_BOX
    shot = subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x + bx}+{y + by}", "png:-"],
                          capture_output=True).stdout
    out = subprocess.run(["convert", "png:-", "-scale", "1x1!", "-depth", "8", "txt:-"], input=shot,
                         capture_output=True).stdout.decode()
    # "0,0: (r,g,b)  #RRGGBB  srgb(...)"
    values = [int(float(v)) for v in out.splitlines()[1].split("(")[1].split(")")[0].split(",")]
    r, g, b = (values * 3)[:3] if len(values) == 1 else values[:3]
    return b > r + 20 and b > g


def test(binary):
    with driver.http_server(PAGES) as host:
        browser = driver.Browser(binary)
        try:
            main = browser.wait_window("Velmora")
            driver.enter_address(main, f"{host}/one.html")
            driver.wait_for("the first page's title", driver.caption_is(main, "Velmora  -  First page"))
            driver.enter_address(main, f"http://{host}/two.html")
            driver.wait_for("the second page's title", driver.caption_is(main, "Velmora  -  Second page"))

            # The history timer enables the back button within a tick; a disabled button ignores the press.
            def press_back_until_it_takes():
                main.press(*BACK)
                try:
                    driver.wait_for("the pressed image", lambda: mostly_blue(main), timeout=0.5)
                    return True
                except driver.Failure:
                    driver.xdotool("mouseup", 1)
                    return False
            driver.wait_for("the back button to take a press", press_back_until_it_takes)
            main.move_to(-2000, 9000)          # leave the button, then release elsewhere
            main.release()
            driver.wait_for("the first page again", driver.caption_is(main, "Velmora  -  First page"))
            # The release has long been handled by then, but the X server may paint it later than the
            # caption under load: the released picture is waited for, not read once.
            driver.wait_for("the back button's released image", lambda: not mostly_blue(main))
        finally:
            browser.close()


if __name__ == "__main__":
    driver.run(test)
