"""The real program's command line without a display: usage, version and errors come out on the
right stream with the right exit status, and an address does not stop the program from asking for
a display. Real: the program. Nothing is faked; no X server is used."""

import os
import subprocess
import sys
import tempfile

CASES = [
    # arguments, exit status, what stdout starts with, what stderr starts with
    (["--help"], 0, "Usage:\n  velmora [OPTION", ""),
    (["-h"], 0, "Usage:\n  velmora [OPTION", ""),
    (["--version"], 0, "Velmora 1.4\n", ""),
    (["--no-such-option"], 2, "", "velmora: Unknown option --no-such-option\nTry \"velmora --help\""),
    (["one.example", "two.example"], 2, "", "velmora: only one address"),
]


def main():
    binary = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as home:
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(HOME=home, XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache",
                   XDG_CONFIG_HOME=home + "/config", LC_ALL="C.UTF-8")
        for arguments, status, out, err in CASES:
            result = subprocess.run([binary, *arguments], env=env, capture_output=True, text=True)
            if (result.returncode, result.stdout[:len(out)], result.stderr[:len(err)]) != (status, out, err) \
                    or bool(result.stdout) != bool(out) or bool(result.stderr) != bool(err):
                failures.append(f"velmora {' '.join(arguments)}: status {result.returncode}, "
                                f"stdout {result.stdout!r}, stderr {result.stderr!r}")
        # With nothing to print, the program goes on to open its windows, which needs a display.
        result = subprocess.run([binary, "--private", "example.org"], env=env, capture_output=True, text=True)
        if result.returncode == 0 or result.stdout:
            failures.append(f"velmora --private example.org without a display: status {result.returncode}")
    if failures:
        print("FAILED:\n  " + "\n  ".join(failures), file=sys.stderr)
        sys.exit(1)
    print("passed")


if __name__ == "__main__":
    main()
