"""Lists the writable variables of the engine's libraries (objdump) and fails on one that the process-wide state
table of docs/ARCHITECTURE.md does not name in backticks.
Usage: check_process_state.py ARCHITECTURE_MD LIBRARY..."""

import re
import subprocess
import sys

# Tables that are filled once and then only read: constants (kName, constexpr data that needs relocations),
# the readers' keyword tables, the flat code's dispatch tables, the tokenizer's state machine, the empty lists
# the mesh hands out, the console's banner, the quiet default host (which keeps nothing) and, in a Debug build,
# the references that build the tokenizer's machine and load the GL driver for the sanitizers once.
CONSTANT = re.compile(r"^(k[A-Z]\w*|keywords|fns|machine|builtAtStartUp|loaded|settings|noFaces|noTriples|noVectors|"
                      r"head|defaultHost|__tls_guard)$")


WRITABLE = re.compile(r"^\.(bss|tbss|tdata|data)(\.|$)")


def variables(library):
    """The names of the data objects the library keeps in writable sections."""
    out = subprocess.run(["objdump", "-t", "-C", library], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        match = re.match(r"^[0-9a-f]+ (.{7}) (\S+)\t[0-9a-f]+ (.*)$", line)
        if not match:
            continue
        section, symbol = match.group(2), match.group(3).removeprefix(".hidden ")
        thread_local = section.startswith((".tbss", ".tdata"))  # marked as no object, but one per thread
        if not ("O" in match.group(1) or thread_local) or not WRITABLE.match(section) or \
                section.startswith(".data.rel.ro"):
            continue
        # Left out: the compiler's and the sanitizers' own records, and the standard library's.
        if symbol.startswith(("DW.ref.", "guard variable", "typeinfo", "vtable", "std::", "__odr_asan", "__asan",
                              "__ubsan", "__sancov")):
            continue
        symbol = re.sub(r"\[abi:\w+\]", "", symbol)
        # The last name of the qualified symbol: a function's static follows its function's signature.
        yield re.split(r"::|\)", symbol)[-1].strip()


def main(architecture_path, *libraries):
    with open(architecture_path, encoding="utf-8") as f:
        table = f.read().split("## Process-wide state", 1)[1]
    named = set(re.findall(r"`([^`]+)`", table))
    named |= {part for name in named for part in re.split(r"[:.]+", name)}
    found = {name for library in libraries for name in variables(library)} - {""}
    state = sorted(name for name in found if not CONSTANT.match(name))
    missing = [name for name in state if name not in named]
    for name in missing:
        print(f"{name} is process-wide state that the table does not name", file=sys.stderr)
    print(f"{len(state)} process-wide variables: {' '.join(state)}")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
