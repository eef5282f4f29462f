"""Full screen in the real program under a real window manager (openbox, started by the test on the
test command's X server): F11 shows the page alone on the whole screen, F11 or Esc brings the window
back in its place and size with its skin; a page's own request to fill the screen (a button's, as a
video's) does the same, and so do its own exit and F11 while the page fills it. The window's place
and size come from the X server (xwininfo), a few pixels of the screen from ImageMagick's import.
The program gets its own empty home and XDG folders; the window manager too."""

import os
import re
import subprocess
import tempfile

import driver

PAGE_COLOUR = (0x20, 0x40, 0x80)
# The button fills the page's top-left corner and asks for full screen, or leaves it.
PAGE = """<!DOCTYPE html><html><head><title>Bild</title><style>html,body{margin:0;height:100%;
background:#204080} button{position:absolute;left:0;top:0;width:200px;height:100px}</style></head><body>
<button onclick="document.fullscreenElement ? document.exitFullscreen() : document.documentElement.requestFullscreen()">
Vollbild</button></body></html>"""

# Points of the window's client area, in pixels: the skin beside the buttons, the readout, the logo's
# corner, the address box, the view, and the skin below the view.
POINTS = [(2, 2), (70, 20), (340, 15), (620, 30), (30, 50), (300, 200)]


def geometry(window):
    """The window's client area on the screen: x, y, width, height."""
    out = subprocess.run(["xwininfo", "-id", window.wid], capture_output=True, text=True, check=True).stdout
    value = lambda name: int(re.search(rf"{name}:\s+(-?\d+)", out).group(1))
    return value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")


def screen_pixels():
    width, height = driver.screen_size()
    raw = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return lambda x, y: tuple(raw[(y * width + x) * 3:(y * width + x) * 3 + 3])


def window_pixels(window):
    x0, y0, _, _ = geometry(window)
    pixel = screen_pixels()
    return [pixel(x0 + x, y0 + y) for x, y in POINTS]


def start_window_manager(home):
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=f"{home}/config", XDG_CACHE_HOME=f"{home}/cache",
               XDG_DATA_HOME=f"{home}/data")
    wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def managing():
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout
        return "window id" in out
    driver.wait_for("the window manager", managing)
    return wm


def test(binary):
    screen = driver.screen_size()
    with driver.http_server({"/bild.html": PAGE}) as host, tempfile.TemporaryDirectory() as wm_home:
        wm = start_window_manager(wm_home)
        browser = None
        try:
            browser = driver.Browser(binary, args=[f"http://{host}/bild.html"])
            main = browser.wait_window("Velmora  -  Bild")
            driver.wait_for("the window to have the keyboard",
                            lambda: driver.xdotool("getactivewindow", check=False) == main.wid)
            placed = geometry(main)
            # The page and the skin are drawn once two looks in a row see the same pixels.
            last = [None]

            def steady():
                now = window_pixels(main)
                seen, last[0] = last[0], now
                return now if now == seen and PAGE_COLOUR in now else None
            skin = driver.wait_for("the window drawn", steady)
            assert placed[2] < screen[0], placed

            def full_screen():
                x, y, w, h = geometry(main)
                if (x, y, w, h) != (0, 0, *screen):
                    return False
                pixel = screen_pixels()
                return all(pixel(px, py) == PAGE_COLOUR for px, py in
                           [(300, 10), (screen[0] - 5, 5), (5, screen[1] - 5), (screen[0] - 5, screen[1] - 5)])

            def restored():
                return geometry(main) == placed and window_pixels(main) == skin

            def check(what, enter, leave):
                enter()
                driver.wait_for(f"{what}: the page alone on the screen", full_screen)
                leave()
                try:
                    driver.wait_for(f"{what}: the window as it was", restored)
                except driver.Failure:
                    raise driver.Failure(f"{what}: the window is at {geometry(main)} with {window_pixels(main)}, "
                                         f"not at {placed} with {skin}")

            check("F11 and F11", lambda: driver.key("F11"), lambda: driver.key("F11"))
            check("F11 and Esc", lambda: driver.key("F11"), lambda: driver.key("Escape"))

            def page_fills_screen():
                main.click(20 * driver.TWIPS_PER_PIXEL, 990 + 20 * driver.TWIPS_PER_PIXEL)

            def page_leaves():
                driver.xdotool("mousemove", 20, 20)
                driver.wait_for("the pointer on the page's button", lambda: driver.pointer() == (20, 20))
                driver.xdotool("click", 1)

            check("the page's own button twice", page_fills_screen, page_leaves)
            check("the page's button and F11", page_fills_screen, lambda: driver.key("F11"))
            check("the page's button and Esc", page_fills_screen, lambda: driver.key("Escape"))
            driver.key("ctrl+q")
            browser.wait_clean_exit()
        finally:
            if browser:
                browser.close()
            wm.terminate()
            wm.wait()


if __name__ == "__main__":
    driver.run(test)
