#!/usr/bin/env python3
"""Renders a screenshot of every screen and panel around play, headless, from
a fresh install: the splash, the consent panel, the main menu and its panels,
the level selection (fresh and with progress, both pages, its panels), the
paint shop (colour picked, locked colour, not enough cash, the loading
screen) and the first frame of play.

    python3 tools/screenshot_screens.py [--out DIR] [--binary build/busgame] [--size 1280x720] [--safe-area L,T,R,B]
    python3 tools/screenshot_screens.py --shapes [--out DIR]

Writes DIR/NN_<screen>.png (default DIR: build/screens) and prints the list.
With --shapes it plays the same path once for each screen shape the game
lays out for (SHAPES: phones from 16:9 to 21:9, a tablet's 16:10 and 4:3)
into DIR/<shape>/, and shoots the "turn your device" screen of a portrait
window into DIR/portrait/.
It plays one scenario script (the same commands as tests/scenarios/) and
fails with the game's message when a step does not hold.
"""

import argparse
import os
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# (file name, script lines that lead to the screen); each screen is shot
# after its lines ran.
SHOTS = [
    ("splash", ["wait 1"]),
    ("consent", ["wait 2.5", "expect-scene MainMenu", "expect-active Canvas/PolicyPanel true"]),
    ("main_menu", ["tap Canvas/PolicyPanel/Card/Accept", "wait 0.5"]),
    ("settings", ["tap Canvas/Side/Settings", "wait 0.3"]),
    ("settings_focus", ["key tab", "key tab", "key down", "wait 0.2"]),
    ("controls", ["key escape", "tap Canvas/Side/Controls", "wait 0.3"]),
    ("get_ready", ["tap Canvas/LayoutPanel/Card/Close", "tap Canvas/Side/Play", "wait 0.5"]),
    ("level_selection", ["wait 0.8", "expect-scene LevelSelection", "wait 0.2"]),
    ("level_selection_progress", ["set-int LockLevels 11", "set-int LastLevel 11", "set-int HighScore 700",
                                  "load LevelSelection", "wait 0.3"]),
    ("locked_level", ["tap Canvas/LevelScroller/Content/Level15", "wait 0.2"]),
    ("level_selection_page2", ["tap Canvas/RightArrow", "wait 0.4"]),
    ("video_offer", ["tap Canvas/LeftArrow", "wait 0.3", "tap Canvas/UnlockNext", "wait 0.2"]),
    ("no_video", ["call LevelSelection LevelSelection VideoAdNotAvailable", "wait 0.2"]),
    ("layout_choice", ["tap Canvas/VideoNotPanel/Card/Ok", "tap Canvas/LevelScroller/Content/Level01", "wait 0.3"]),
    ("interstitial", ["tap Canvas/LayoutPanel/Card/Layout1", "wait 0.6", "expect-scene BodyShop"]),
    ("paint_shop", ["ad-watch", "wait 1.5"]),
    ("paint_shop_locked", ["tap MainCanvas/ColorPanel/Color3", "wait 0.4"]),
    ("paint_shop_bought", ["tap MainCanvas/Buy", "wait 1.2"]),
    ("not_enough_cash", ["tap MainCanvas/ColorPanel/Color5", "wait 1.1", "tap MainCanvas/Buy", "wait 0.2"]),
    ("free_cash", ["tap MainCanvas/NotEnoughCash/Card/Close", "tap MainCanvas/TopBar/Cash/Plus", "wait 0.2"]),
    ("shop_loading", ["tap MainCanvas/VideoPanel/Card/NoThanks", "tap MainCanvas/ColorPanel/Color3", "wait 1.1",
                      "tap MainCanvas/Play", "wait 2.5"]),
    ("gameplay", ["wait 3", "expect-scene GamePlay", "wait 0.5"]),
    ("pause", ["tap Canvas/TopBar/Pause", "wait 0.3", "ad-watch", "wait 0.3"]),
    ("level_failed", ["tap Canvas/PausePanel/Card/Resume", "place-bus Level01(Clone)/Obstacles/Cone0_3",
                      "wait 2.5", "expect-active Canvas/GameOver true", "ad-watch", "wait 0.3"]),
    ("skip_offer", ["call Canvas/VideoPanel ActiveSwitch Show", "wait 0.3"]),
]

# The shapes of landscape screens the layout is checked at (name, size, and
# the safe area's insets, left, top, right, bottom in pixels, where a phone of
# that shape has a notch and rounded corners).
SHAPES = [
    ("16x9", "1280x720", None),
    ("18x9", "1440x720", None),
    ("19.5x9", "1560x720", None),
    ("19.5x9-notch", "1560x720", "40,0,40,0"),
    ("20x9", "1600x720", None),
    ("21x9", "1680x720", None),
    ("16x10", "1280x800", None),
    ("4x3", "1024x768", None),
]
# A window taller than wide: every screen shows the turn screen over itself
# (nothing can be tapped, so the path goes by loads).
PORTRAIT = ("portrait", "720x1280", [
    ("splash", ["wait 1"]),
    ("main_menu", ["wait 2.5", "expect-scene MainMenu", "expect-active TurnCanvas/Screen true"]),
    ("gameplay", ["load GamePlay", "wait 0.5", "expect-active TurnCanvas/Screen true"]),
])


def script_for(shots, out):
    lines = []
    files = []
    for i, (name, steps) in enumerate(shots):
        lines += steps
        f = out / ("%02d_%s.png" % (i, name))
        files.append(f)
        lines.append("screenshot " + str(f))
    return lines, files


def start(binary, size, safe_area, lines, data):
    script = Path(data) / "screens.script"
    script.write_text("\n".join(lines) + "\n")
    # A fresh install: no settings file, cache or log of the player's is read
    # or written.
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
               **{"XDG_%s_HOME" % k: str(Path(data) / k.lower()) for k in ("CACHE", "CONFIG", "STATE")})
    extra = ["--safe-area", safe_area] if safe_area else []
    return subprocess.Popen([str(binary), "--headless", "--data-dir", data, "--size", size, "--script", str(script)]
                            + extra, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", type=Path, default=ROOT / "build" / "screens")
    ap.add_argument("--binary", type=Path, default=ROOT / "build" / "busgame")
    ap.add_argument("--size", default="1280x720")
    ap.add_argument("--safe-area", default=None, help="L,T,R,B insets in pixels, as the game's --safe-area")
    ap.add_argument("--shapes", action="store_true", help="every shape in SHAPES, and a portrait window")
    args = ap.parse_args()
    runs = [(args.out, args.size, args.safe_area, SHOTS)]
    if args.shapes:
        runs = [(args.out / name, size, safe, SHOTS) for name, size, safe in SHAPES]
        runs.append((args.out / PORTRAIT[0], PORTRAIT[1], None, PORTRAIT[2]))
    files = []
    failed = 0
    with tempfile.TemporaryDirectory() as tmp:
        # Four at a time: each run is a whole game.
        pending = list(enumerate(runs))
        while pending:
            batch, pending = pending[:4], pending[4:]
            procs = []
            for k, (out, size, safe, shots) in batch:
                out.mkdir(parents=True, exist_ok=True)
                for old in out.glob("[0-9][0-9]_*.png"):  # a shorter list must not leave stale pictures
                    old.unlink()
                lines, shot_files = script_for(shots, out)
                data = Path(tmp) / str(k)
                data.mkdir()
                procs.append((size, start(args.binary, size, safe, lines, str(data)), shot_files))
            for size, proc, shot_files in procs:
                stdout, stderr = proc.communicate()
                if proc.returncode != 0:
                    sys.stderr.write("at %s:\n%s%s\n" % (size, stdout[-4000:], stderr[-4000:]))
                    failed = proc.returncode
                files += shot_files
    if failed:
        return failed
    for f in files:
        print(f)
    return 0


if __name__ == "__main__":
    sys.exit(main())
