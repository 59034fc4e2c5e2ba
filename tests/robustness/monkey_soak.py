#!/usr/bin/env python3
"""The monkey soak: the real game, headless, with ads filling every request, left to random hands
(the script command `monkey`: taps, holds and drags on every widget and at random points, keys, ads
watched or skipped, and every scene of the build list in turn). It passes when the game ends the run
itself with status 0 and writes no error line: no crash, no hang, no step that ended early and, in a
sanitizer build, no report.

  monkey_soak.py GAME [--frames N] [--memory-bound MIB] [--timeout S]

--frames (or BUSGAME_MONKEY_FRAMES, which wins; 100000 for a long soak) is the number of frames of
random hands. With --memory-bound (release builds: a sanitizer's own bookkeeping grows by design) the
run first warms up (every scene visited, its caches filled), then the resident memory after the soak,
back on the main menu, must be at most MIB above what it was on the main menu before it.
"""

import argparse
import os
import subprocess
import sys
import tempfile
from pathlib import Path

WARM_UP_FRAMES = 4500


def script(frames, memory_bound):
    lines = ["# Written by monkey_soak.py.", "wait 3.5"]
    if memory_bound is not None:
        lines += [f"monkey {WARM_UP_FRAMES} 7", "load MainMenu", "frames 60", "memory-mark"]
    lines += [f"monkey {frames} 1"]
    if memory_bound is not None:
        lines += ["load MainMenu", "frames 60", f"expect-memory-growth {memory_bound}"]
    return "\n".join(lines) + "\n"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("game")
    p.add_argument("--frames", type=int, default=6000)
    p.add_argument("--memory-bound", type=float)
    p.add_argument("--timeout", type=float, default=280)
    a = p.parse_args()
    frames = int(os.environ.get("BUSGAME_MONKEY_FRAMES", a.frames))
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    # The GL driver leaks a few bytes at exit, in code loaded at run time that leak checks cannot name.
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1")
    env.setdefault("UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1")
    with tempfile.TemporaryDirectory(prefix="busgame-monkey-") as tmp:
        s = Path(tmp) / "monkey.script"
        s.write_text(script(frames, a.memory_bound))
        cmd = [a.game, "--headless", "--size", "320x180", "--ads", "always", "--data-dir",
               str(Path(tmp) / "data"), "--script", str(s)]
        # A long soak gets the time it needs; the bound is there to catch a hang.
        timeout = max(a.timeout, a.timeout * (frames + WARM_UP_FRAMES) / (6000 + WARM_UP_FRAMES))
        try:
            r = subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                               errors="replace", timeout=timeout)
        except subprocess.TimeoutExpired as e:
            tail = (e.stderr or b"")[-4000:]
            print(f"the game did not end within {timeout:.0f} s (a hang?)\n{tail}")
            return 1
    log = r.stderr.splitlines()
    errors = [l for l in log if l.startswith("error: ")]
    for l in log:
        if l.startswith("monkey: ") or l.startswith("resident memory"):
            print(l)
    if r.returncode != 0 or errors:
        print("\n".join(log[-60:]))
        print(f"monkey soak FAILED: status {r.returncode}, {len(errors)} error line(s)")
        return 1
    print(f"monkey soak: {frames} frames of random hands, no failure")
    return 0


if __name__ == "__main__":
    sys.exit(main())
