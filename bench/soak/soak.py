"""Soak benchmark: the real program loads local pages in turn for minutes on end, and its memory,
file descriptors and threads are read every minute.

    /usr/bin/python3 bench/soak/soak.py <velmora binary> [--minutes N] [--pages N] [--interval S]
                                        [--sample-every S]

Starts the program under the X server in DISPLAY, with its own temporary HOME and XDG folders, serves
PAGES pages from 127.0.0.1 and types their addresses into the address box one after the other, one
every INTERVAL seconds (each load is confirmed by the page title in the window caption), for MINUTES
minutes. Every minute (or every SAMPLE_EVERY seconds) it prints the PSS and the anonymous memory of
the program and of its whole process tree (the program and the web processes it started, from
/proc/<pid>/smaps_rollup), and the open file descriptors and threads of both. At the end it prints
the growth from the first sample to the last as a ratio: the first sample is the reference, measured
in the same run once the caches have filled. Goal: growth under 5 %, and no growth of descriptors or
threads (a floor that rises: the later half of the samples stays above the highest count of the
earlier half). Exits with 1 when the program dies or stops loading pages.
"""

import argparse
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
import driver  # noqa: E402

GOAL_GROWTH_PERCENT = 5.0


def page(n, count):
    # A little of everything a page has: text, style, a script, a picture and a link to the next.
    return f"""<!DOCTYPE html>
<html><head><title>Soak page {n}</title>
<style>body {{ font-family: sans-serif; background: hsl({n * 18}, 60%, 90%); }} .box {{ padding: 1em; }}</style>
</head><body>
<h1>Page {n}</h1>
<div class="box">{"Lorem ipsum dolor sit amet. " * 40}</div>
<canvas id="c" width="200" height="100"></canvas>
<script>
  const c = document.getElementById("c").getContext("2d");
  c.fillStyle = "#{(n * 97) % 256:02x}40{(n * 31) % 256:02x}";
  c.fillRect(10, 10, 180, 80);
  document.title = document.title;
</script>
<img alt="dot" src="data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='40' height='40'%3E%3Ccircle cx='20' cy='20' r='{5 + n}'/%3E%3C/svg%3E">
<p><a href="/page{(n + 1) % count:02d}.html">next</a></p>
</body></html>
"""


def children_of():
    """Parent pid -> child pids, for every process we may see."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        # The name in parentheses may hold blanks; the parent pid is the second field after it.
        ppid = int(stat.rsplit(")", 1)[1].split()[1])
        children.setdefault(ppid, []).append(int(entry))
    return children


def tree(pid):
    children = children_of()
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def memory_kib(pid):
    """PSS, and the anonymous memory (heap, stacks) in it. PSS divides a file's pages among every
    process that maps them, also other programs on this machine that use the same libraries, so it
    moves when they start or end; anonymous pages are the process's own, and what a leak grows."""
    fields = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                parts = line.split()
                if len(parts) == 3 and parts[2] == "kB":
                    fields[parts[0].rstrip(":")] = int(parts[1])
    except OSError:
        pass
    return fields.get("Pss", 0), fields.get("Anonymous", 0)


def fds(pid):
    try:
        return len(os.listdir(f"/proc/{pid}/fd"))
    except OSError:
        return 0


def threads(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("Threads:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def sample(pid):
    processes = tree(pid)
    memory = {p: memory_kib(p) for p in processes}
    return {
        "pss": memory[pid][0],
        "tree_pss": sum(pss for pss, _ in memory.values()),
        "anon": memory[pid][1],
        "tree_anon": sum(anon for _, anon in memory.values()),
        "fds": fds(pid),
        "tree_fds": sum(fds(p) for p in processes),
        "threads": threads(pid),
        "tree_threads": sum(threads(p) for p in processes),
        "processes": len(processes),
    }


def describe_tree(pid):
    """One line a process of the tree: what it is, its memory, descriptors and threads, so that a
    change in the tree's sums can be traced to the process it came from."""
    for p in tree(pid):
        try:
            with open(f"/proc/{p}/comm") as f:
                name = f.read().strip()
        except OSError:
            continue
        pss, anon = memory_kib(p)
        print(f"  {p:>7} {name:<20} PSS {pss:>7} KiB  anon {anon:>7} KiB  fds {fds(p):>4}  threads {threads(p):>3}")


COLUMNS = [("pss", "PSS KiB"), ("tree_pss", "tree PSS KiB"), ("anon", "anon KiB"),
           ("tree_anon", "tree anon KiB"), ("fds", "fds"), ("tree_fds", "tree fds"),
           ("threads", "threads"), ("tree_threads", "tree threads"), ("processes", "processes")]


def print_row(seconds, s, loads):
    label = f"{seconds // 60}:{seconds % 60:02d}"
    print(f"{label:>8} " + " ".join(f"{s[key]:>{len(title)}}" for key, title in COLUMNS) + f" {loads:>6}", flush=True)


def isolated_env(root):
    env = {"HOME": os.path.join(root, "home")}
    for var, sub in [("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"),
                     ("XDG_STATE_HOME", "state"), ("XDG_RUNTIME_DIR", "runtime")]:
        env[var] = os.path.join(root, sub)
    for path in env.values():
        os.makedirs(path, mode=0o700, exist_ok=True)
    env.setdefault("VELMORA_AUDIO_SINK", os.environ.get("VELMORA_AUDIO_SINK", "fakesink"))
    return env


def soak(binary, minutes, count, interval, sample_every):
    pages = {f"/page{n:02d}.html": page(n, count) for n in range(count)}
    with tempfile.TemporaryDirectory(prefix="velmora-soak-") as root, driver.http_server(pages) as host:
        browser = driver.Browser(binary, extra_env=isolated_env(root))
        try:
            main = browser.wait_window("Velmora")
            print(f"soak: {count} pages from {host}, one every {interval:g} s, for {minutes} min", flush=True)
            print(f"{'time':>8} " + " ".join(title for _, title in COLUMNS) + "  loads", flush=True)
            start = time.monotonic()
            samples, loads, n = [], 0, 0
            next_load = start
            due = sample_every
            while due <= 60 * minutes:
                if not browser.running():
                    raise driver.Failure(f"the program ended (exit code {browser.proc.returncode})")
                title = f"Velmora  -  Soak page {n}"
                driver.enter_address(main, f"{host}/page{n:02d}.html")
                driver.wait_for(f"page {n} in the caption", lambda: main.name() == title)
                loads += 1
                n = (n + 1) % count
                next_load += interval
                if time.monotonic() - start >= due:
                    samples.append(sample(browser.proc.pid))
                    print_row(due, samples[-1], loads)
                    due += sample_every
                time.sleep(max(0.0, next_load - time.monotonic()))
            print("the process tree at the end:")
            describe_tree(browser.proc.pid)
            return report(samples)
        finally:
            browser.close()


def report(samples):
    if len(samples) < 2:
        print("one sample only: no growth to tell")
        return True
    first, last = samples[0], samples[-1]
    growths = {}
    for key, what in [("pss", "PSS"), ("anon", "anonymous memory")]:
        growths[key] = 100.0 * (last[key] - first[key]) / first[key]
        growths["tree_" + key] = 100.0 * (last["tree_" + key] - first["tree_" + key]) / first["tree_" + key]
        print(f"{what} growth, first sample to last: program {growths[key]:+.1f} % "
              f"(ratio {last[key] / first[key]:.3f}), tree {growths['tree_' + key]:+.1f} % "
              f"(ratio {last['tree_' + key] / first['tree_' + key]:.3f}); goal under {GOAL_GROWTH_PERCENT:g} %")
    # Connections and worker threads come and go with each load, so one sample may hold one more
    # than another. A leak shows as a floor that rises: the later half never gets back down to the
    # highest count of the earlier half.
    half = len(samples) // 2
    grown = {}
    for key, what in [("fds", "file descriptors"), ("tree_fds", "tree file descriptors"), ("threads", "threads"),
                      ("tree_threads", "tree threads")]:
        earlier, later = [s[key] for s in samples[:half]], [s[key] for s in samples[half:]]
        grown[key] = min(later) > max(earlier)
        print(f"{what}: {first[key]} -> {last[key]} ({last[key] - first[key]:+d}), "
              f"earlier half {min(earlier)}-{max(earlier)}, later half {min(later)}-{max(later)}: "
              f"{'grows' if grown[key] else 'no growth'}")
    met = all(growth < GOAL_GROWTH_PERCENT for growth in growths.values()) and not any(grown.values())
    print("goal met" if met else "goal NOT met")
    return met


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("--minutes", type=int, default=10)
    parser.add_argument("--pages", type=int, default=20)
    parser.add_argument("--interval", type=float, default=1.0)
    parser.add_argument("--sample-every", type=int, default=60)
    args = parser.parse_args()
    if args.minutes < 1 or args.pages < 1 or args.sample_every < 1:
        parser.error("minutes, pages and the sampling period must be at least 1")
    try:
        soak(os.path.abspath(args.binary), args.minutes, args.pages, args.interval, args.sample_every)
    except driver.Failure as e:
        print(f"FAILED: {e}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
