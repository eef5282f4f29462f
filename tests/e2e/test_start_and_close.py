"""The real program starts with the splash window, hands over to the centred main window and ends
from its close button, whose release may happen away from the button: its windows go first, and the
process ends when the closing sound has played out. The sounds play in real time into GStreamer's
fakesink, so the test needs no audio device."""

import time

import driver

# The close button's design place after the layout pass: left edge W - 850 twips.
CLIENT_WIDTH = 10185
CLOSE_LEFT, CLOSE_TOP, CLOSE_W, CLOSE_H = CLIENT_WIDTH - 850, 600, 630, 390


def test(binary):
    browser = driver.Browser(binary, extra_env={"VELMORA_AUDIO_SINK": "fakesink sync=true"})
    try:
        # The splash window comes first: borderless, 3765 twips square, centred.
        splash = driver.wait_for("the splash window", lambda: next(
            (w for w in browser.windows() if w.geometry()[2:] == (251, 251)), None))
        splash_seen = time.monotonic()
        driver.wait_for("the splash window to go", lambda: not splash.visible())
        # Fifty ticks of at least 10 ms each: about half a second. Shown, not judged: a slow machine
        # may take longer.
        print(f"the splash window was seen for {1000 * (time.monotonic() - splash_seen):.0f} ms")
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
        # The windows go on the 15th tick; the process stays until "end.wav" has played out.
        driver.wait_for("the program's windows to go", lambda: not browser.running() or not browser.windows())
        if not browser.running():
            raise driver.Failure("the program ended with its windows, before the closing sound was heard")
        browser.wait_clean_exit()
    finally:
        browser.close()


if __name__ == "__main__":
    driver.run(test)
