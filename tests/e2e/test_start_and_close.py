"""The real program starts with the splash window, hands over to the centred main window and ends
from its close button, whose release may happen away from the button."""

import driver

# The close button's design place after the layout pass: left edge W - 850 twips.
CLIENT_WIDTH = 10185
CLOSE_LEFT, CLOSE_TOP, CLOSE_W, CLOSE_H = CLIENT_WIDTH - 850, 600, 630, 390


def test(binary):
    browser = driver.Browser(binary)
    try:
        # The splash window comes first: borderless, 3765 twips square, centred.
        splash = driver.wait_for("the splash window", lambda: next(
            (w for w in browser.windows() if w.geometry()[2:] == (251, 251)), None))
        main = browser.wait_window("Velmora")
        sw, sh = driver.screen_size()
        x, y, w, h = main.geometry()
        if (w, h) != (679, 564):
            raise driver.Failure(f"main window client is {w}x{h}, expected 679x564")
        if abs(x - (sw - w) / 2) > 1 or abs(y - (sh - h) / 2) > 1:
            raise driver.Failure(f"main window at {x},{y} is not centred on {sw}x{sh}")
        if splash.visible():
            raise driver.Failure("the splash window is still shown after the hand-over")

        # Press on the close button, move far away, release there: the close sequence still runs.
        main.press(CLOSE_LEFT + CLOSE_W / 2, CLOSE_TOP + CLOSE_H / 2)
        main.move_to(-3000, 12000)
        if not browser.running():
            raise driver.Failure("the program ended on the press")
        main.release()
        code = browser.wait_exit()
        if code != 0:
            raise driver.Failure(f"the program ended with code {code}")
    finally:
        browser.close()


if __name__ == "__main__":
    driver.run(test)
