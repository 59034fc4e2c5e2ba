#!/usr/bin/env python3
"""Writes the seed inputs of one fuzz target, made from the files the game ships and the test fixtures
(JSON minified, so the fuzzer spends its mutations on structure rather than on spaces; a file that is
not valid JSON, like a fixture of a malformed scene, is kept as it is).

  make_seeds.py NAME OUT_DIR      NAME: scene template level material animation config script
"""

import glob
import hashlib
import json
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

SOURCES = {
    "scene": ["assets/scenes/*.json", "tests/fixtures/**/scenes/*.json", "tests/fixtures/ui/*.json",
              "tests/fixtures/render/*.json", "tests/fixtures/vehicle/*.json"],
    "template": ["assets/templates/props/*.json", "assets/templates/ui/*.json",
                 "assets/templates/world/*.json", "assets/templates/*.json", "tests/fixtures/**/templates/*.json"],
    "level": ["assets/templates/levels/*.json"],
    "material": ["assets/materials/*.json", "tests/fixtures/render/materials/*.json"],
    "animation": ["assets/animations/*.json"],
    "config": ["assets/config/*.json"],
    "script": ["tests/scenarios/*.script", "tests/fixtures/scripts/*.script", "tests/robustness/*.script"],
}

# What the top level of each kind of file holds, to pick the right fixtures out of mixed folders.
TOP_KEY = {"scene": "objects", "template": "object", "level": "object"}


def seed_bytes(name, path):
    data = path.read_bytes()
    if name == "script":
        return data
    try:
        doc = json.loads(data)
    except ValueError:
        return data
    key = TOP_KEY.get(name)
    if key is not None and not (isinstance(doc, dict) and key in doc):
        return None
    return json.dumps(doc, separators=(",", ":"), ensure_ascii=False).encode()


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in SOURCES:
        sys.exit(__doc__)
    name, out = sys.argv[1], Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    for old in out.iterdir():
        old.unlink()
    count = 0
    for pattern in SOURCES[name]:
        for f in sorted(glob.glob(str(ROOT / pattern), recursive=True)):
            data = seed_bytes(name, Path(f))
            if data is None:
                continue
            # Named by content, as libFuzzer names what it finds, so a file listed twice is one seed.
            (out / hashlib.sha1(data).hexdigest()).write_bytes(data)
            count += 1
    if count == 0:
        sys.exit(f"no seeds for {name}")


if __name__ == "__main__":
    main()
