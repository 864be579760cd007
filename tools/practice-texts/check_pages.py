#!/usr/bin/env python3
"""Check the practice pages data/P0 .. data/P9.

Usage: check_pages.py [DATA_DIR]   (default: the data folder of this repository)

Checks: P0..P8 have 100 lines, P9 has 50 (950 in all); every line ends with LF;
only letters, digits, space and , . ? / - = + are used; no empty lines, no
leading, trailing or double spaces; no text appears twice across all pages.
Prints a short length summary per page and exits non-zero on any fault.
"""
import os
import re
import sys

ALLOWED = re.compile(r"^[A-Za-z0-9 ,.?/=+-]+$")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "data")
    faults = []
    seen = {}
    total = 0
    for page in range(10):
        path = os.path.join(data, "P%d" % page)
        with open(path, "rb") as f:
            raw = f.read()
        want = 50 if page == 9 else 100
        if not raw.endswith(b"\n"):
            faults.append("P%d: last line does not end with LF" % page)
        if b"\r" in raw:
            faults.append("P%d: contains CR" % page)
        lines = raw.decode("ascii", errors="replace").split("\n")[:-1]
        if len(lines) != want:
            faults.append("P%d: %d lines, want %d" % (page, len(lines), want))
        for i, line in enumerate(lines, 1):
            where = "P%d line %d" % (page, i)
            if not line:
                faults.append(where + ": empty")
                continue
            if not ALLOWED.match(line):
                bad = sorted(set(c for c in line if not ALLOWED.match(c)))
                faults.append(where + ": bad characters %r" % bad)
            if line != line.strip(" "):
                faults.append(where + ": leading or trailing space")
            if "  " in line:
                faults.append(where + ": double space")
            if len(line) > 250:
                faults.append(where + ": %d characters" % len(line))
            key = line.lower()
            if key in seen:
                faults.append(where + ": same as " + seen[key])
            else:
                seen[key] = where
        total += len(lines)
        lens = [len(l) for l in lines] or [0]
        words = [len(l.split()) for l in lines] or [0]
        print("P%d: %3d lines, chars %3d-%3d (mean %5.1f), words %2d-%2d"
              % (page, len(lines), min(lens), max(lens), sum(lens) / len(lens),
                 min(words), max(words)))
    if total != 950:
        faults.append("%d texts in all, want 950" % total)
    for f in faults:
        print("FAULT:", f)
    print("total %d texts, %d faults" % (total, len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
