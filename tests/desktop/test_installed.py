"""The installed program. cmake --install puts it into a temporary DESTDIR and prefix; it is then
started through its installed desktop entry with gio launch and a page's address, from an empty
folder, with its own HOME and XDG folders. Real: the install, the program, GTK, WebKitGTK,
GStreamer, the X server (Xvfb started by the test command). The only stand-in is GStreamer's
fakesink as the audio device, so a machine without a sound card plays the sounds in their real time.

Checks that every file is where the desktop looks for it, that the icons have their sizes, that the
handed-over page opens, that the windows' class is the entry's StartupWMClass, and that the program
finds both its sounds in the installed data folder (its log says where it found them) and not by
luck in the working folder."""

import os
import signal
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import driver  # noqa: E402

PREFIX = "/opt/velmora-install-test"
ICON_SIZES = [16, 24, 32, 48, 64, 128, 256]
PAGE_TITLE = "Vom Eintrag"
PAGE_EXTENSION = "libexec/velmora/web-extensions/libvelmora-page.so"

# The main window's close button, in twips on its client area (as in the start-and-close test).
CLOSE_BUTTON = (10185 - 850 + 315, 600 + 195)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise driver.Failure(f"{path} is no PNG")
    return struct.unpack(">II", head[16:24])


def desktop_entry(path):
    entry = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                key, value = line.rstrip("\n").split("=", 1)
                entry[key] = value
    return entry


def install(build_dir, destdir):
    env = dict(os.environ, DESTDIR=destdir)
    result = subprocess.run(["cmake", "--install", build_dir, "--prefix", PREFIX], env=env,
                            capture_output=True, text=True)
    if result.returncode != 0:
        raise driver.Failure(f"cmake --install failed:\n{result.stdout}{result.stderr}")
    return destdir + PREFIX


def check_layout(root, app_id):
    expected = ["bin/velmora", "libexec/velmora/velmora-sound", PAGE_EXTENSION,
                "share/velmora/online1.wav", "share/velmora/end.wav",
                f"share/applications/{app_id}.desktop", f"share/metainfo/{app_id}.metainfo.xml"]
    expected += [f"share/icons/hicolor/{s}x{s}/apps/{app_id}.png" for s in ICON_SIZES]
    missing = [p for p in expected if not os.path.isfile(os.path.join(root, p))]
    if missing:
        raise driver.Failure(f"not installed: {missing}")
    for program in ["bin/velmora", "libexec/velmora/velmora-sound"]:
        if not os.access(os.path.join(root, program), os.X_OK):
            raise driver.Failure(f"{program} is not executable")
    for s in ICON_SIZES:
        size = png_size(os.path.join(root, f"share/icons/hicolor/{s}x{s}/apps/{app_id}.png"))
        if size != (s, s):
            raise driver.Failure(f"the {s}x{s} icon is {size[0]}x{size[1]}")


def descendants(pid):
    children = []
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/children") as f:
                children += [int(c) for c in f.read().split()]
        except FileNotFoundError:
            pass
    return children + [d for c in children for d in descendants(c)]


def mapped_files(pid):
    try:
        with open(f"/proc/{pid}/maps") as f:
            return {line.split(maxsplit=5)[5].strip() for line in f if len(line.split(maxsplit=5)) == 6}
    except (FileNotFoundError, PermissionError):
        return set()


def program_environment(tmp, root):
    env = dict(os.environ)
    for name, sub in [("HOME", "home"), ("XDG_CONFIG_HOME", "home/.config"), ("XDG_DATA_HOME", "home/.local/share"),
                      ("XDG_CACHE_HOME", "home/.cache"), ("XDG_STATE_HOME", "home/.local/state")]:
        env[name] = os.path.join(tmp, sub)
        os.makedirs(env[name], exist_ok=True)
    env["PATH"] = os.path.join(root, "bin") + os.pathsep + env.get("PATH", "")
    env["G_MESSAGES_DEBUG"] = "Velmora"
    env["VELMORA_AUDIO_SINK"] = "fakesink sync=true"
    return env


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def window_class(wid):
    out = subprocess.run(["xprop", "-id", str(wid), "WM_CLASS"], capture_output=True, text=True).stdout
    # WM_CLASS(STRING) = "instance", "class"
    return [part.strip().strip('"') for part in out.split("=", 1)[1].split(",")] if "=" in out else []


def test(build_dir, app_id):
    with tempfile.TemporaryDirectory() as tmp:
        root = install(build_dir, os.path.join(tmp, "stage"))
        check_layout(root, app_id)
        entry_path = os.path.join(root, f"share/applications/{app_id}.desktop")
        entry = desktop_entry(entry_path)

        elsewhere = os.path.join(tmp, "elsewhere")
        os.makedirs(elsewhere)
        log_path = os.path.join(tmp, "program.log")
        # The entry hands the program an address (Exec=velmora %u), as a desktop does for a link.
        page = os.path.join(tmp, "page.html")
        with open(page, "w", encoding="utf-8") as f:
            f.write(f"<html><head><title>{PAGE_TITLE}</title></head><body>vom Eintrag</body></html>")
        pid = None
        with open(log_path, "w") as log:
            # gio returns once the program is started; the program keeps the log as its output.
            launched = subprocess.run(["gio", "launch", entry_path, f"file://{page}"], cwd=elsewhere,
                                      env=program_environment(tmp, root), stdout=log, stderr=log)
        try:
            if launched.returncode != 0:
                raise driver.Failure(f"gio launch failed:\n{open(log_path).read()}")
            captioned = f"Velmora  -  {PAGE_TITLE}"
            wid = driver.wait_for("the main window with the handed-over page", lambda: next(
                (w for w in driver.xdotool("search", "--onlyvisible", "--name", "^Velmora", check=False).split()
                 if driver.Window(w).name() == captioned), None))
            pid = int(driver.xdotool("getwindowpid", wid))
            if os.path.realpath(f"/proc/{pid}/exe") != os.path.realpath(os.path.join(root, "bin/velmora")):
                raise driver.Failure(f"the window belongs to {os.readlink(f'/proc/{pid}/exe')}, not the installed program")
            if os.path.realpath(f"/proc/{pid}/cwd") != os.path.realpath(elsewhere):
                raise driver.Failure("the program was not started from the other folder")
            # The page's process runs the installed page extension, which read the title.
            extension = os.path.realpath(os.path.join(root, PAGE_EXTENSION))
            helpers = descendants(pid)
            if not any(extension in mapped_files(p) for p in helpers):
                raise driver.Failure(f"no page process of the program has {extension} loaded")

            # Every window the program shows carries the entry's class as both parts of WM_CLASS;
            # its hidden windows (GDK's leader window) at least as the instance part.
            wanted = [entry["StartupWMClass"], entry["StartupWMClass"]]
            shown = driver.xdotool("search", "--onlyvisible", "--pid", pid, check=False).split()
            every = driver.xdotool("search", "--pid", pid, check=False).split()
            classes = {w: window_class(w) for w in every}
            if classes.get(wid) != wanted:
                raise driver.Failure(f"the main window's WM_CLASS {classes.get(wid)} is not {wanted}")
            wrong = {w: c for w, c in classes.items() if c and (c[0] != wanted[0] or (w in shown and c != wanted))}
            if wrong:
                raise driver.Failure(f"windows whose WM_CLASS does not match {wanted}: {wrong}")

            # The close button plays the closing sound and ends the program.
            driver.Window(wid).click(*CLOSE_BUTTON)
            driver.wait_for("the program to end", lambda: not alive(pid))
            # Its page and network processes may still write into its home for a moment.
            driver.wait_for("the program's helper processes to end", lambda: not any(alive(p) for p in helpers))
        except driver.Failure as e:
            captions = [driver.Window(w).name() for w in
                        driver.xdotool("search", "--onlyvisible", "--name", "^Velmora", check=False).split()]
            raise driver.Failure(f"{e}\nwindows shown: {captions}\nthe program's output:\n{open(log_path).read()}")
        finally:
            if pid and alive(pid):
                os.kill(pid, signal.SIGKILL)

        output = open(log_path).read()
        for sound in ["online1.wav", "end.wav"]:
            found = f"sound {sound} found at {os.path.join(root, 'share/velmora', sound)}"
            if found not in output:
                raise driver.Failure(f"no line {found!r} in the program's output:\n{output}")
        complaints = [line for line in output.splitlines()
                      if "sound file not found" in line or "no sound" in line or "-CRITICAL **" in line or "-WARNING **" in line]
        if complaints:
            raise driver.Failure("the program complained:\n  " + "\n  ".join(complaints))


if __name__ == "__main__":
    try:
        test(sys.argv[1], sys.argv[2])
    except driver.Failure as e:
        print(f"FAILED: {e}", file=sys.stderr)
        sys.exit(1)
    print("passed")
