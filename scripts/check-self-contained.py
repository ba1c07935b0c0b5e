#!/usr/bin/env python3
"""Checks that every source file of a unity build compiles on its own.

Usage: scripts/check-self-contained.py BUILD_FOLDER

A unity build (QRX_UNITY_BUILD) compiles each library as a few files that include its
.cpp files one after another, so a .cpp file that leans on an include or a helper of the
file before it still builds there. This takes each .cpp file that a unity file of
BUILD_FOLDER/compile_commands.json includes and checks it alone with the compiler's
front end (-fsyntax-only: every declaration, template and overload is checked; no code is
generated), with its target's own command line, as many files at once as there are
processors. Source files compiled alone in that folder are left out: the build checked
them; so is the first file of each unity file, which nothing comes before there. Prints each failing file with the compiler's messages and ends with status 1 if
any fails.
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys

UNITY_SOURCE = re.compile(r"/CMakeFiles/[^/]+\.dir/Unity/unity_\d+_cxx\.cxx$")
INCLUDED = re.compile(r'^#include "(.+\.cpp)"$', re.MULTILINE)


def front_end_command(command, unity_file, source):
    """The unity file's command line for one of its sources, without output or depfile."""
    arguments = shlex.split(command)
    result = []
    skip_next = False
    for argument in arguments:
        if skip_next:
            skip_next = False
        elif argument in ("-o", "-MF", "-MT", "-MQ"):
            skip_next = True
        elif argument in ("-c", "-MD", "-MMD"):
            pass
        elif argument == unity_file:
            result.append(source)
        else:
            result.append(argument)
    if source not in result:
        raise SystemExit(f"check-self-contained: {unity_file} is not on its own command line")
    return result + ["-fsyntax-only"]


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__.strip().splitlines()[2])
    build = sys.argv[1]
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as file:
        entries = json.load(file)

    checks = []
    opening = 0
    for entry in entries:
        unity_file = entry["file"]
        if not UNITY_SOURCE.search(unity_file):
            continue
        with open(unity_file, encoding="utf-8") as file:
            sources = INCLUDED.findall(file.read())
        if not sources:
            raise SystemExit(f"check-self-contained: no source file found in {unity_file}")
        opening += 1
        # The first source opens its unity file: the build compiled it as if alone.
        for source in sources[1:]:
            checks.append((source, entry["directory"],
                           front_end_command(entry["command"], unity_file, source)))

    if not checks:
        print(f"self-contained: {build} is no unity build; its build compiled each file alone")
        return 0

    def check(item):
        source, directory, command = item
        run = subprocess.run(command, cwd=directory, capture_output=True, text=True)
        return source, run.returncode, run.stderr

    failures = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
        for source, status, messages in pool.map(check, checks):
            if status != 0:
                failures += 1
                print(f"self-contained: {os.path.relpath(source)} does not compile on its own:")
            if messages:
                print(messages, end="" if messages.endswith("\n") else "\n")
    if failures:
        print(f"self-contained: {failures} of {len(checks)} files fail alone", file=sys.stderr)
        return 1
    print(f"self-contained: each of the {len(checks) + opening} files of the unity build compiles"
          f" alone ({opening} of them open a unity file and were compiled so by the build)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
