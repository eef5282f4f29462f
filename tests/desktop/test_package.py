"""The Debian package. Real: cpack's DEB generator on this build folder's install rules, with
dpkg-shlibdeps computing the dependencies, and dpkg-deb reading the package back. The package is
made in a temporary folder; nothing is installed on the machine."""

import os
import subprocess
import sys
import tempfile


class Failure(Exception):
    pass


def run(*args, cwd=None):
    result = subprocess.run(args, cwd=cwd, capture_output=True, text=True)
    if result.returncode != 0:
        raise Failure(f"{' '.join(args)} failed:\n{result.stdout}{result.stderr}")
    return result.stdout


def test(build_dir, app_id, version):
    arch = run("dpkg", "--print-architecture").strip()
    with tempfile.TemporaryDirectory() as out:
        run("cpack", "-G", "DEB", "--config", os.path.join(build_dir, "CPackConfig.cmake"), "-B", out, cwd=out)
        deb = os.path.join(out, f"velmora_{version}_{arch}.deb")
        if not os.path.isfile(deb):
            raise Failure(f"no {os.path.basename(deb)} among {sorted(os.listdir(out))}")

        files = {line.split()[-1].lstrip(".") for line in run("dpkg-deb", "-c", deb).splitlines()}
        expected = {"/usr/bin/velmora", "/usr/libexec/velmora/velmora-sound",
                    "/usr/libexec/velmora/web-extensions/libvelmora-page.so",
                    "/usr/share/velmora/online1.wav", "/usr/share/velmora/end.wav",
                    f"/usr/share/applications/{app_id}.desktop", f"/usr/share/metainfo/{app_id}.metainfo.xml"}
        expected |= {f"/usr/share/icons/hicolor/{s}x{s}/apps/{app_id}.png" for s in [16, 24, 32, 48, 64, 128, 256]}
        missing = sorted(expected - files)
        if missing:
            raise Failure(f"the package lacks {missing}")
        # Nothing of the build or the tests slips in.
        strays = sorted(f for f in files if not f.endswith("/") and f not in expected)
        if strays:
            raise Failure(f"the package holds more than the program: {strays}")

        def field(name):
            return run("dpkg-deb", "-f", deb, name).strip()

        if field("Section") != "web":
            raise Failure(f"Section is {field('Section')!r}")
        depends = field("Depends")
        # Computed from the linked libraries: the web engine and the toolkit are among them.
        for library in ["libwebkit2gtk-4.1-0", "libgtkmm-3.0-1v5", "libgstreamer1.0-0", "libc6"]:
            if library not in depends:
                raise Failure(f"Depends lacks {library}: {depends}")
        description = field("Description").splitlines()
        if len(description) < 2 or not description[0].strip():
            raise Failure(f"no summary and long description: {description}")


if __name__ == "__main__":
    try:
        test(*sys.argv[1:4])
    except Failure as e:
        print(f"FAILED: {e}", file=sys.stderr)
        sys.exit(1)
    print("passed")
