#!/usr/bin/env python3
"""Runs every generator of the game's content in order, and checks that what
is committed is what they write.

    python3 tools/make_all.py            # write everything
    python3 tools/make_all.py --check    # write nothing; name each file that drifts

The order: the world prefabs (cars, walkers, the crossing, scenery), then the
content (the bus, the props, the levels from their plans in levels/, the
gameplay scene), then the menus (the build list, the screens, the bus on show,
which is read from the content's bus). Drift is judged on the data: a JSON
file laid out another way is no drift, and a file that differs is reported
with the first JSON path where it does, as the file has it and as the tool
writes it.

Standard library only.
"""

import argparse
import json
import sys
from pathlib import Path

import make_content
import make_menus
import make_world_prefabs

ASSETS = Path(__file__).resolve().parent.parent / "assets"


def generators(assets):
    """(name, a function returning {path under assets: text or bytes}), in order."""
    return [
        ("world prefabs", lambda: make_world_prefabs.outputs()),
        ("content", lambda: make_content.outputs(assets)),
        ("menus", lambda: make_menus.outputs(assets)),
    ]


def first_difference(have, want, path="$"):
    """The first JSON path where `have` (the file) and `want` (the tool)
    differ, with both values there, or None."""
    if isinstance(have, dict) and isinstance(want, dict):
        for k in list(have.keys()) + [k for k in want.keys() if k not in have]:
            p = "%s.%s" % (path, k) if k.isidentifier() else "%s[%s]" % (path, json.dumps(k))
            if k not in want:
                return p, have[k], "(absent)"
            if k not in have:
                return p, "(absent)", want[k]
            d = first_difference(have[k], want[k], p)
            if d:
                return d
        return None
    if isinstance(have, list) and isinstance(want, list):
        for i in range(max(len(have), len(want))):
            p = "%s[%d]" % (path, i)
            if i >= len(want):
                return p, have[i], "(absent)"
            if i >= len(have):
                return p, "(absent)", want[i]
            d = first_difference(have[i], want[i], p)
            if d:
                return d
        return None
    same = have == want and type(have) is type(want) or (
        isinstance(have, (int, float)) and isinstance(want, (int, float))
        and not isinstance(have, bool) and not isinstance(want, bool) and have == want)
    return None if same else (path, have, want)


def short(v):
    t = json.dumps(v, ensure_ascii=False) if not isinstance(v, str) or v != "(absent)" else v
    return t if len(t) <= 80 else t[:77] + "..."


def drift(rel, path, data):
    """What differs between the file at `path` and `data`, or None."""
    if not path.exists():
        return "missing"
    raw = data
    have = path.read_bytes()
    if have == raw:
        return None
    if rel.endswith(".json"):
        try:
            a, b = json.loads(have), json.loads(raw)
        except ValueError as e:
            return "not JSON: %s" % e
        d = first_difference(a, b)
        if d is None:
            return None
        where, x, y = d
        return "%s is %s in the file, %s from the tool" % (where, short(x), short(y))
    return "its bytes differ from what the tool writes"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--check", action="store_true", help="write nothing; exit 1 when a file drifts")
    ap.add_argument("--assets", type=Path, default=ASSETS, help="the assets folder (default: the repo's)")
    args = ap.parse_args()
    drifted = 0
    for name, make in generators(args.assets):
        try:
            files = make()
        except make_content.PlanError as e:
            print("error: %s" % e, file=sys.stderr)
            return 2
        for rel, data in sorted(files.items()):
            path = args.assets / rel
            raw = data.encode() if isinstance(data, str) else data
            if args.check:
                what = drift(rel, path, raw)
                if what is not None:
                    drifted += 1
                    print("%s: assets/%s: %s" % (name, rel, what))
            elif not path.exists() or path.read_bytes() != raw:
                # Written as the tool lays it out, also when only the layout differs.
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_bytes(raw)
                print("%s: wrote assets/%s" % (name, rel))
    make_content.report_materials(args.assets)
    if args.check and drifted:
        print("%d file(s) differ from what the generators write: run python3 tools/make_all.py and commit the "
              "plans and the files it wrote" % drifted, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
