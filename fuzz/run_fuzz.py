#!/usr/bin/env python3
"""Runs one fuzz target the way the test command does: over its seeds (made afresh from the shipped
assets and the test fixtures by make_seeds.py) and its committed corpus (fuzz/corpus/<name>/: small
hand-written inputs and every input that ever failed), then for a bounded time past them.

  run_fuzz.py FUZZER NAME [--seconds S] [--work DIR] [--runs N]

New inputs it finds go to DIR/<name>/found (never into the source tree). A failing input is saved as
DIR/<name>/crash-... and the run fails naming it: commit it under fuzz/corpus/<name>/ once it is mended,
so every later run tries it again. Exit status 0 when nothing failed.
"""

import argparse
import os
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent


def main():
    p = argparse.ArgumentParser()
    p.add_argument("fuzzer")
    p.add_argument("name")
    p.add_argument("--seconds", type=int, default=int(os.environ.get("BUSGAME_FUZZ_SECONDS", "15")))
    p.add_argument("--work", default="fuzz-work")
    a = p.parse_args()
    seconds = int(os.environ.get("BUSGAME_FUZZ_SECONDS", a.seconds))

    work = Path(a.work) / a.name
    seeds = work / "seeds"
    found = work / "found"
    found.mkdir(parents=True, exist_ok=True)
    subprocess.run([sys.executable, str(HERE / "make_seeds.py"), a.name, str(seeds)], check=True)
    committed = HERE / "corpus" / a.name
    dirs = [str(found), str(seeds)] + ([str(committed)] if committed.is_dir() else [])

    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1")
    env.setdefault("UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1")
    env.setdefault("SDL_VIDEODRIVER", "offscreen")
    env.setdefault("SDL_AUDIODRIVER", "dummy")
    cmd = [a.fuzzer, f"-max_total_time={seconds}", "-timeout=20", "-rss_limit_mb=2048",
           "-max_len=65536", f"-artifact_prefix={work}/", "-print_final_stats=1"] + dirs
    print(" ".join(cmd), flush=True)
    r = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                       errors="replace")
    out = r.stdout
    stats = [l for l in out.splitlines() if l.startswith("stat::") or "Done " in l or "INITED" in l]
    if r.returncode != 0:
        sys.stdout.write(out[-20000:])
        crashes = sorted(str(c) for c in work.glob("crash-*")) + sorted(str(c) for c in work.glob("timeout-*"))
        print(f"fuzz {a.name}: FAILED (status {r.returncode}); failing inputs: {crashes or 'none saved'}")
        print(f"keep each under fuzz/corpus/{a.name}/ once it is mended")
        return 1
    print("\n".join(stats))
    runs = next((l.split(":")[-1].strip() for l in out.splitlines() if l.startswith("stat::number_of_executed_units")), "?")
    print(f"fuzz {a.name}: {runs} inputs in {seconds} s past the corpus, no failure")
    return 0


if __name__ == "__main__":
    sys.exit(main())
