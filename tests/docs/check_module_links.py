"""Compares the arrows of docs/ARCHITECTURE.md's module map with the links the build gives each library.
Usage: check_module_links.py MODULE_LINKS_FILE ARCHITECTURE_MD"""

import re
import sys

# The map's names for the libraries whose folder holds two.
NAMES = {"ase doc": "halvane_ase", "ase mesh": "halvane_asemesh"}


def library(name):
    return NAMES.get(name, "halvane_" + name)


def map_arrows(text):
    """{library: set of libraries} from the fenced block after "## Modules"."""
    block = re.search(r"## Modules\n.*?```\n(.*?)```", text, re.S).group(1)
    arrows = {}
    for line in block.splitlines():
        line = re.sub(r"\s{2,}\(.*\)\s*$", "", line).strip()  # the comment in brackets
        if not line:
            continue
        left, _, right = line.partition("──►")
        uses = {library(n.strip()) for n in right.split(",") if n.strip()}
        for name in left.split(","):
            arrows[library(name.strip())] = uses
    return arrows


def main(links_path, architecture_path):
    built = {}
    with open(links_path) as f:
        for line in f:
            name, _, uses = line.partition(":")
            built[name.strip()] = set(uses.split())
    with open(architecture_path, encoding="utf-8") as f:
        drawn = map_arrows(f.read())
    faults = []
    for name in sorted(set(built) | set(drawn)):
        if name not in drawn:
            faults.append(f"{name} is not in the map")
        elif name not in built:
            faults.append(f"{name} is in the map but no library of the build")
        elif built[name] != drawn[name]:
            faults.append(f"{name}: the build links {sorted(built[name])}, the map says {sorted(drawn[name])}")
    for fault in faults:
        print(fault, file=sys.stderr)
    print(f"{len(built)} libraries, {'map differs' if faults else 'map true'}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
