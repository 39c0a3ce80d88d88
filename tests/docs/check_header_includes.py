"""Compiles each header of an embedding interface alone and lists the headers of the project it includes; fails
when it does not compile alone or includes one that is not allowed for it.
Usage: check_header_includes.py COMPILER SOURCE_ROOT HEADER=ALLOWED,ALLOWED... ...
HEADER and ALLOWED are paths from SOURCE_ROOT; HEADER= alone allows none."""

import os
import subprocess
import sys


def included(compiler, root, header):
    """The headers of the project that `header` includes, directly or not, as paths from `root`."""
    flags = ["-std=c++20", "-I", root, "-I", os.path.join(root, "include"), "-x", "c++"]
    path = os.path.join(root, header)
    subprocess.run([compiler, *flags, "-fsyntax-only", path], check=True)
    out = subprocess.run([compiler, *flags, "-MM", path], capture_output=True, text=True, check=True).stdout
    names = out.replace("\\\n", " ").split(":", 1)[1].split()
    found = {os.path.relpath(os.path.join(root, name) if not os.path.isabs(name) else name, root) for name in names}
    return sorted(found - {header})


def main(compiler, root, *rules):
    failed = False
    for rule in rules:
        header, allowed = rule.split("=", 1)
        allowed = set(filter(None, allowed.split(",")))
        try:
            found = included(compiler, root, header)
        except subprocess.CalledProcessError:
            print(f"{header} does not compile on its own", file=sys.stderr)
            failed = True
            continue
        print(f"{header} includes: {' '.join(found) or 'no header of the project'}")
        for name in found:
            if name not in allowed:
                print(f"{header} includes {name}, which is not part of its interface", file=sys.stderr)
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
