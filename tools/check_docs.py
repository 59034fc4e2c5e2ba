#!/usr/bin/env python3
"""Runs the examples of the README and docs/, and checks that the docs' option and
command tables list what `busgame --help` lists.

Every fenced block in README.md and docs/*.md says what it is in its info string:

  sh      shell commands, one a line (a trailing "# ..." is a comment). A line that starts
          the game (`busgame ...`, `build/busgame ...`) runs it: headless (no display here),
          in a fresh data folder unless the line names one, and for at most 120 frames unless
          the line ends the run itself (--frames, --script, --help, --version,
          --list-components). It must exit 0, or the status its comment gives ("# exits 2").
          A line that runs the test program with --gtest_filter must match a test, and runs
          unless it sets an environment switch (which may rewrite files of the source tree).
          `python3 tools/X.py --check` runs. Build, package and benchmark lines (cmake,
          cpack, scripts/*.sh, build-rel/...) take minutes or are the test command itself:
          the files and CMake targets they name must exist.
  script  a scenario script: run with `busgame --headless --script`, it must pass.
  json    parses as JSON (a fragment such as `"key": value` is read inside braces).
  cpp     an API illustration; text: a diagram. Neither is run.

A block without an info string is an error, so a new example cannot slip past unrun.
Commands run in a scratch folder holding links to the repository's folders, so a relative
path in an example reads the repository and what an example writes lands in the scratch.
"""

import argparse
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
KINDS = {"sh", "script", "json", "cpp", "text"}
ENDS_ITSELF = {"--frames", "--script", "--help", "-h", "--version", "--list-components"}


def doc_files():
    return [ROOT / "README.md"] + sorted((ROOT / "docs").glob("*.md"))


def blocks(path):
    """Yields (line number, info string, lines) for every fenced block of a Markdown file."""
    lines = path.read_text(encoding="utf-8").splitlines()
    at = 0
    while at < len(lines):
        m = re.match(r"^(\s*)```(.*)$", lines[at])
        if not m:
            at += 1
            continue
        start, info, body = at + 1, m.group(2).strip(), []
        at += 1
        while at < len(lines) and not re.match(r"^\s*```\s*$", lines[at]):
            body.append(lines[at])
            at += 1
        at += 1
        yield start, info, body


def split_comment(line):
    """The command and its trailing comment ("cmd  # exits 2")."""
    m = re.match(r"^(.*?)\s+#\s?(.*)$", line)
    if m and not line.lstrip().startswith("#"):
        return m.group(1).strip(), m.group(2)
    return line.strip(), ""


class Checker:
    def __init__(self, binary, tests_binary):
        self.binary = binary
        self.tests_binary = tests_binary
        self.failures = []
        self.ran = 0
        self.checked = 0
        self.scratch = Path(tempfile.mkdtemp(prefix="busgame-docs-"))
        for name in ("assets", "tests", "tools", "docs", "scripts", "bench", "packaging", "data", "levels"):
            if (ROOT / name).exists():
                (self.scratch / name).symlink_to(ROOT / name)
        self.env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        self.env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        # Nothing an example does may reach the real home folders.
        home = self.scratch / "home"
        for var, sub in (("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache"),
                         ("XDG_CONFIG_HOME", "config"), ("XDG_STATE_HOME", "state")):
            self.env[var] = str(home / sub)
        self.runs = 0

    def fail(self, where, what):
        self.failures.append(f"{where}: {what}")

    def run(self, where, argv, expect=0, timeout=240):
        self.ran += 1
        try:
            done = subprocess.run(argv, cwd=self.scratch, env=self.env, capture_output=True, text=True,
                                  timeout=timeout)
        except subprocess.TimeoutExpired:
            self.fail(where, f"did not end within {timeout} s: {shlex.join(argv)}")
            return None
        if done.returncode != expect:
            tail = (done.stderr or done.stdout).strip().splitlines()[-6:]
            self.fail(where, f"exit status {done.returncode}, expected {expect}: {shlex.join(argv)}\n    "
                      + "\n    ".join(tail))
        return done

    def data_dir(self):
        self.runs += 1
        return str(self.scratch / f"run{self.runs}")

    def game_line(self, where, words, comment):
        args = words[1:]
        flags = {a.split("=", 1)[0] for a in args}
        if "--headless" not in flags:
            args = ["--headless"] + args
        if "--data-dir" not in flags:
            args += ["--data-dir", self.data_dir()]
        if not flags & ENDS_ITSELF:
            args += ["--frames", "120"]
        m = re.search(r"exits? (\d+)", comment)
        self.run(where, [self.binary] + args, expect=int(m.group(1)) if m else 0)

    def exists(self, where, rel):
        if not (ROOT / rel).exists():
            self.fail(where, f"names {rel}, which does not exist")

    def other_line(self, where, words):
        # Leading VAR=value words set the environment of the command.
        env_words = []
        while words and re.match(r"^[A-Z_][A-Z0-9_]*=", words[0]):
            env_words.append(words.pop(0))
        if not words:
            return
        cmd = words[0]
        if cmd.endswith("busgame_tests"):
            filters = [w.split("=", 1)[1] for w in words if w.startswith("--gtest_filter=")]
            if self.tests_binary and filters:
                done = self.run(where, [self.tests_binary, "--gtest_list_tests", f"--gtest_filter={filters[0]}"])
                if done is not None and not re.search(r"^\s+\S", done.stdout, re.M):
                    self.fail(where, f"--gtest_filter={filters[0]} matches no test")
                elif done is not None and not env_words:
                    # Plain runs run; one that sets a switch (such as rewriting a stored table) is only
                    # matched, as it would change the source tree.
                    self.run(where, [self.tests_binary, f"--gtest_filter={filters[0]}"], timeout=600)
                    return
            self.checked += 1
            return
        if cmd == "python3" and len(words) > 1:
            self.exists(where, words[1])
            if "--check" in words or "--help" in words:
                self.run(where, [sys.executable, str(ROOT / words[1])] + words[2:], timeout=600)
            else:
                self.checked += 1
            return
        if cmd == "cmake":
            for i, w in enumerate(words):
                if w == "--target" and i + 1 < len(words):
                    if not re.search(rf"add_(executable|library|custom_target)\(\s*{re.escape(words[i + 1])}\b",
                                     (ROOT / "CMakeLists.txt").read_text()):
                        self.fail(where, f"CMake target {words[i + 1]} is not defined in CMakeLists.txt")
            self.checked += 1
            return
        if cmd.startswith(("scripts/", "tools/", "fuzz/", "packaging/")):
            self.exists(where, cmd)
            self.checked += 1
            return
        # Build products (build-rel/busgame_bench, cpack, ...): not run here.
        self.checked += 1

    def sh_block(self, where, body):
        # A line ending in a backslash goes on on the next one.
        joined, pending = [], ""
        for line in body:
            if line.rstrip().endswith("\\"):
                pending += line.rstrip()[:-1] + " "
                continue
            joined.append(pending + line)
            pending = ""
        for line in joined:
            command, comment = split_comment(line)
            if not command or command.startswith("#"):
                continue
            for part in command.split("&&"):
                words = shlex.split(part)
                if not words:
                    continue
                if words[0] in ("busgame", "build/busgame", "./build/busgame"):
                    self.game_line(where, words, comment)
                else:
                    self.other_line(where, words)

    def script_block(self, where, body):
        self.runs += 1
        script = self.scratch / f"example{self.runs}.script"
        script.write_text("\n".join(body) + "\n")
        self.run(where, [self.binary, "--headless", "--data-dir", self.data_dir(), "--script", str(script)])

    def json_block(self, where, body):
        text = "\n".join(body)
        self.checked += 1
        for candidate in (text, "{" + text + "}"):
            try:
                json.loads(candidate)
                return
            except json.JSONDecodeError:
                pass
        try:
            json.loads(text)
        except json.JSONDecodeError as e:
            self.fail(where, f"not JSON: {e}")

    def examples(self):
        for path in doc_files():
            for line, info, body in blocks(path):
                where = f"{path.relative_to(ROOT)}:{line}"
                kind = info.split()[0] if info else ""
                if kind not in KINDS:
                    self.fail(where, f"a fenced block needs one of the info strings {sorted(KINDS)}, "
                              f"found {info!r}")
                elif kind == "sh":
                    self.sh_block(where, body)
                elif kind == "script":
                    self.script_block(where, body)
                elif kind == "json":
                    self.json_block(where, body)

    def tables(self):
        """The options and script commands of --help against docs/scripts.md's tables."""
        done = self.run("busgame --help", [self.binary, "--help"])
        if done is None:
            return
        help_text = done.stdout
        options_part, _, commands_part = help_text.partition("\nCommands:")
        help_options = set(re.findall(r"^  (--?[a-z][a-z-]*)", options_part, re.M))
        help_options |= set(re.findall(r"^  --[a-z-]+, (-[a-z])", options_part, re.M))
        help_commands = set(re.findall(r"^  ([a-z][a-z-]*)", commands_part, re.M))
        doc = (ROOT / "docs" / "scripts.md").read_text(encoding="utf-8")
        options_table = doc.partition("| option |")[2].partition("\n\n")[0]
        doc_options = set()
        for row in options_table.splitlines():
            first = row.split("|")[1] if row.count("|") > 2 else ""
            doc_options |= set(re.findall(r"`(--?[a-z][a-z-]*)", first))
        commands_table = doc.partition("### Commands")[2].partition("| command |")[2].partition("\n\n")[0]
        doc_commands = set()
        for row in commands_table.splitlines():
            first = row.split("|")[1] if row.count("|") > 2 else ""
            doc_commands |= set(re.findall(r"`([a-z][a-z-]*)", first))
        for name in sorted(help_options - doc_options):
            self.fail("docs/scripts.md", f"option {name} is in --help but not in the option table")
        for name in sorted(doc_options - help_options):
            self.fail("docs/scripts.md", f"option {name} is in the option table but not in --help")
        for name in sorted(help_commands - doc_commands):
            self.fail("docs/scripts.md", f"script command {name} is in --help but not in the command table")
        for name in sorted(doc_commands - help_commands):
            self.fail("docs/scripts.md", f"script command {name} is in the command table but not in --help")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", required=True, help="the game to run the examples with")
    parser.add_argument("--tests-binary", help="the test program, for --gtest_filter examples")
    args = parser.parse_args()
    checker = Checker(str(Path(args.binary).resolve()),
                      str(Path(args.tests_binary).resolve()) if args.tests_binary else None)
    checker.tables()
    checker.examples()
    for failure in checker.failures:
        print(failure)
    print(f"docs: {checker.ran} commands and scripts run, {checker.checked} examples checked, "
          f"{len(checker.failures)} failures")
    return 1 if checker.failures else 0


if __name__ == "__main__":
    sys.exit(main())
