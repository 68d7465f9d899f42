#!/usr/bin/env python3
"""Each folder includes only folders on lower floors (docs/code.md): a
section never reaches the read-back, no program takes another's files."""
import pathlib
import re
import sys

FLOORS = {
    "text": 1, "console": 2, "reader": 3, "records": 3, "dialogue": 4, "sections": 5,
    "readback": 6, "common": 7, "wizard": 8, "explainer": 8, "form": 8,
}

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
faults = []
for folder, floor in FLOORS.items():
    for path in sorted((root / folder).iterdir()):
        if path.suffix not in (".h", ".cpp", ".in"):
            continue
        for n, line in enumerate(path.read_text().splitlines(), 1):
            m = re.match(r'#include "([^/"]+)/', line)
            if not m or m.group(1) == folder:
                continue
            other = m.group(1)
            if other in FLOORS and FLOORS[other] >= floor:
                faults.append(f"{path.relative_to(root)}:{n}: {folder}/ includes {other}/, "
                              f"on floor {FLOORS[other]}, not below {floor}")
print("\n".join(faults) or "every include goes down")
sys.exit(1 if faults else 0)
