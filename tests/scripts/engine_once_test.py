#!/usr/bin/env python3
"""The build tree defines the engine layer and the catalogue in
libORVEngine.so alone, and the check fails, naming the binary, on a tree where
another library holds a copy of them.
usage: engine_once_test.py CHECK_ENGINE_ONCE TREE"""
import os
import shutil
import subprocess
import sys
import tempfile

check, tree = sys.argv[1], sys.argv[2]
failures = []

run = subprocess.run([sys.executable, check, tree], capture_output=True, text=True)
if run.returncode != 0:
    failures.append(f"the build tree fails the check:\n{run.stdout}{run.stderr}")

with tempfile.TemporaryDirectory() as planted:
    os.makedirs(os.path.join(planted, "lib"))
    os.makedirs(os.path.join(planted, "bin"))
    engine = os.path.join(tree, "lib", "libORVEngine.so")
    shutil.copy(engine, os.path.join(planted, "lib", "libORVEngine.so"))
    # A library that holds the engine as a static copy would define what it defines.
    shutil.copy(engine, os.path.join(planted, "lib", "libORVCopy.so"))
    run = subprocess.run([sys.executable, check, planted], capture_output=True, text=True)
    if run.returncode == 0 or "libORVCopy.so defines" not in run.stderr:
        failures.append(f"a planted copy passes the check:\n{run.stdout}{run.stderr}")

for f in failures:
    print(f, file=sys.stderr)
sys.exit(1 if failures else 0)
