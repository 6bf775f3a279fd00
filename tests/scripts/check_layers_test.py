#!/usr/bin/env python3
"""The layering check fails on one bad include per rule, whatever include form
or path names the header, and passes a tree whose includes all stay inside
their layers. Each case is a small source tree of its own with its compile
commands, checked by scripts/check-layers --root/--commands.
usage: check_layers_test.py CHECK_LAYERS CXX"""
import json
import os
import subprocess
import sys
import tempfile

check, cxx = sys.argv[1], sys.argv[2]

# Headers every tree holds; each includes nothing.
HEADERS = ["platform/p.h", "suite/interfaces/i.h", "suite/schema/s.h", "framework/f.h", "suite/db/d.h",
           "suite/grids/g.h", "suite/utilities/validation_state.h", "suite/utilities/other.h",
           "masterdata/m.h", "batch/b.h", "forms/x.h", "forms/utilities/utilities_catalogue.h",
           "registration/r.h", "host/h.h"]

# A tree whose every include is allowed.
CLEAN = {
    "platform/p.cpp": ['"platform/p.h"'],
    "suite/interfaces/i.cpp": ['"platform/p.h"', '"suite/interfaces/i.h"'],
    "suite/schema/s.cpp": ['"platform/p.h"', '"suite/schema/s.h"'],
    "framework/f.cpp": ['"platform/p.h"', '"suite/interfaces/i.h"', '"suite/schema/s.h"', '"framework/f.h"'],
    "suite/db/d.cpp": ['"platform/p.h"', '"suite/interfaces/i.h"', '"framework/f.h"', '"suite/db/d.h"'],
    "masterdata/m.cpp": ['"framework/f.h"', '"suite/interfaces/i.h"', '"masterdata/m.h"'],
    "batch/b.cpp": ['"framework/f.h"', '"batch/b.h"'],
    "forms/x.cpp": ['"forms/x.h"', '"suite/grids/g.h"', '"suite/utilities/validation_state.h"'],
    "registration/r.cpp": ['"masterdata/m.h"', '"batch/b.h"', '"forms/x.h"', '"registration/r.h"'],
    "host/h.cpp": ['"suite/db/d.h"', '"framework/f.h"', '"host/h.h"', '"forms/utilities/utilities_catalogue.h"'],
}

# (what the case shows, the file, what it includes, extra flags, the include the check must name)
CASES = [
    ("platform includes only platform", "platform/p.cpp", '"suite/interfaces/i.h"', [], "suite/interfaces/i.h"),
    ("the interfaces include no stand-in", "suite/interfaces/i.h", '"suite/db/d.h"', [], "suite/db/d.h"),
    ("the schema includes no template", "suite/schema/s.cpp", '"framework/f.h"', [], "framework/f.h"),
    ("the framework includes no stand-in", "framework/f.cpp", '"suite/db/d.h"', [], "suite/db/d.h"),
    ("the framework includes no deliverable", "framework/f.cpp", '"masterdata/m.h"', [], "masterdata/m.h"),
    ("the suite includes no deliverable", "suite/db/d.cpp", '"forms/x.h"', [], "forms/x.h"),
    ("a deliverable includes no other deliverable", "forms/x.cpp", '"batch/b.h"', [], "batch/b.h"),
    ("a deliverable includes no stand-in, by <...>", "masterdata/m.cpp", "<suite/db/d.h>", [], "suite/db/d.h"),
    ("a deliverable includes no stand-in, through an include path", "masterdata/m.cpp", '"d.h"',
     ["-I{root}/suite/db"], "suite/db/d.h"),
    ("a deliverable includes no stand-in, by a relative path", "batch/b.cpp", '"../suite/db/d.h"', [],
     "suite/db/d.h"),
    ("only the forms build in the grids", "masterdata/m.cpp", '"suite/grids/g.h"', [], "suite/grids/g.h"),
    ("the forms build in no other utility", "forms/x.cpp", '"suite/utilities/other.h"', [],
     "suite/utilities/other.h"),
    ("registration includes no host", "registration/r.cpp", '"host/h.h"', [], "host/h.h"),
    ("the host includes no form but the catalogue", "host/h.cpp", '"forms/x.h"', [], "forms/x.h"),
    ("a header is judged by its own layer", "framework/f.h", '"suite/db/d.h"', [], "framework/f.h: suite/db/d.h"),
    # The header was opened by an earlier source of the same batch.
    ("each source of a batch is judged on its own", "masterdata/m.cpp", '"suite/db/d.h"', ["batch"],
     "masterdata/m.cpp: suite/db/d.h"),
]


def make_tree(root, extra_file=None, extra_include=None, flags=(), batch=False):
    files = {h: [] for h in HEADERS}
    files.update({k: list(v) for k, v in CLEAN.items()})
    if extra_file:
        files[extra_file] = files.get(extra_file, []) + [extra_include]
    for path, includes in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            # Each file says its own name: the preprocessor takes headers of the
            # same contents for one under #pragma once.
            f.write(f"// {path}\n")
            if path.endswith(".h"):
                f.write("#pragma once\n")
            f.writelines(f"#include {i}\n" for i in includes)
    commands = []
    sources = [os.path.join(root, path) for path in CLEAN]
    if batch:
        # One batch of the build's own making holds every source, the host's
        # (which opens the stand-in's header) first.
        unity = os.path.join(root, "build", "Unity", "unity_0_cxx.cxx")
        os.makedirs(os.path.dirname(unity))
        with open(unity, "w") as f:
            f.writelines(f'#include "{src}"\n' for src in sorted(sources, key=lambda p: "host/" not in p))
        sources = [unity]
    for src in sources:
        args = [cxx, f"-I{root}"] + [fl.format(root=root) for fl in flags] + ["-c", src, "-o", src + ".o"]
        commands.append({"directory": root, "file": src, "arguments": args})
    with open(os.path.join(root, "compile_commands.json"), "w") as f:
        json.dump(commands, f)


def run_check(root):
    return subprocess.run([sys.executable, check, "--root", root, "--commands",
                           os.path.join(root, "compile_commands.json")], capture_output=True, text=True)


failures = []
with tempfile.TemporaryDirectory() as tmp:
    for batch in (False, True):
        clean = os.path.join(tmp, f"clean{int(batch)}")
        make_tree(clean, batch=batch)
        r = run_check(clean)
        if r.returncode != 0:
            failures.append(f"a clean tree (batched: {batch}) was refused:\n{r.stdout}{r.stderr}")
    for n, (what, file, include, flags, named) in enumerate(CASES):
        root = os.path.join(tmp, f"case{n}")
        make_tree(root, file, include, [f for f in flags if f != "batch"], batch="batch" in flags)
        r = run_check(root)
        if r.returncode != 1 or named not in r.stderr:
            failures.append(f"{what}: {file} including {include} was not refused naming {named} "
                            f"(exit {r.returncode}):\n{r.stdout}{r.stderr}")
for f in failures:
    print("FAILED: " + f)
print(f"{len(CASES) + 2 - len(failures)} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
