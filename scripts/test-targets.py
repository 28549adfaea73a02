#!/usr/bin/env python3
"""Prints, one a line, the build targets the tests of the given labels run:
each test's executable and every program of the build folder its command
names (the batch command a script test drives, say). Read from the test
files CMake writes, so a configured build folder is enough: nothing needs
to be built first.
Usage: scripts/test-targets.py BUILD_DIR LABEL_REGEX"""
import os
import re
import shlex
import sys

# Labels are matched as ctest -L matches them: the expression anywhere in one.
build, labels = os.path.abspath(sys.argv[1]), re.compile(sys.argv[2])
commands, test_labels = {}, {}
for folder, _, files in os.walk(build):
    if "CTestTestfile.cmake" not in files:
        continue
    for line in open(os.path.join(folder, "CTestTestfile.cmake"), encoding="utf-8"):
        m = re.match(r"add_test\(\[=\[(.+?)\]=\] (.*)\)$", line.strip())
        if m:
            commands[m.group(1)] = shlex.split(m.group(2))
        m = re.match(r"set_tests_properties\(\[=\[(.+?)\]=\] PROPERTIES (.*)\)$", line.strip())
        if m:
            found = re.search(r'LABELS "([^"]*)"', m.group(2))
            test_labels[m.group(1)] = found.group(1).split(";") if found else []
targets = []
for name in sorted(commands):
    if not any(labels.search(l) for l in test_labels.get(name, [])):
        continue
    for arg in commands[name]:
        path = os.path.abspath(arg)
        if path.startswith(build + os.sep) and os.path.basename(path) not in targets:
            targets.append(os.path.basename(path))
if not targets:
    sys.exit(f"no test of the labels {sys.argv[2]!r} in {build}")
print("\n".join(targets))
