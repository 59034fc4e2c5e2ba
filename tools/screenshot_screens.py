#!/usr/bin/env python3
"""Renders a screenshot of every screen and panel around play, headless, from
a fresh install: the splash, the consent panel, the main menu and its panels,
the level selection (fresh and with progress, both pages, its panels), the
paint shop (colour picked, locked colour, not enough cash, the loading
screen) and the first frame of play.

    python3 tools/screenshot_screens.py [--out DIR] [--binary build/busgame] [--size 1280x720]

Writes DIR/NN_<screen>.png (default DIR: build/screens) and prints the list.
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
]


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", type=Path, default=ROOT / "build" / "screens")
    ap.add_argument("--binary", type=Path, default=ROOT / "build" / "busgame")
    ap.add_argument("--size", default="1280x720")
    args = ap.parse_args()
    args.out.mkdir(parents=True, exist_ok=True)
    for old in args.out.glob("[0-9][0-9]_*.png"):  # a shorter list must not leave stale pictures
        old.unlink()
    lines = []
    files = []
    for i, (name, steps) in enumerate(SHOTS):
        lines += steps
        f = args.out / ("%02d_%s.png" % (i, name))
        files.append(f)
        lines.append("screenshot " + str(f))
    with tempfile.TemporaryDirectory() as data:
        script = Path(data) / "screens.script"
        script.write_text("\n".join(lines) + "\n")
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        run = subprocess.run([str(args.binary), "--headless", "--data-dir", data, "--size", args.size,
                              "--script", str(script)], env=env, capture_output=True, text=True)
    if run.returncode != 0:
        sys.stderr.write(run.stdout[-4000:] + run.stderr[-4000:])
        return run.returncode
    for f in files:
        print(f)
    return 0


if __name__ == "__main__":
    sys.exit(main())
