"""A soak run of the whole program: frames for a long time while the console opens and closes, lines are
typed and run and the camera moves. What it checks does not depend on how busy the machine is: after the
warm-up the heap in use (the allocator's own count) grows only by what the console keeps, the GL objects stay
the ones made at start-up, no GL error occurs, and the console holds exactly the lines typed and their output.
Frame times are printed for information only; scripts/soak-campaign.sh runs the long campaign and prints
their drift. HALVANE_SOAK_SECONDS sets the length (60 by default)."""

import os
import re
import statistics
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from test_program import BENCH_LINE, Program  # noqa: E402
from xsession import XSession, remove_dir, scratch_dir  # noqa: E402

SECONDS = int(os.environ.get("HALVANE_SOAK_SECONDS", "60"))
RESOURCES = re.compile(r"^resources heap_bytes (\d+) gl_textures (\d+) gl_buffers (\d+) gl_lists (\d+) "
                       r"console_lines (\d+)$", re.M)
MEDIAN = re.compile(r"median_ms ([\d.]+)")
LINES = ["i := i + 1", "s := format('%d frames', 60)", "About;", "x := copy('abcdef', 2, 3)", "y := ;",
         "FOR k := 1 TO 200 DO z := k mod 7"]
# What a console line may cost the heap (its text, its share of the list's room: about 170 bytes), and what
# the lowest heap of an interval may move by with nothing leaking: the GL driver holds more or less memory
# between frames (on llvmpipe usually within 30 kB, at times 1.5 MB higher for many seconds). A leak of a
# kilobyte a frame passes that within a minute at a few hundred frames a second, and far sooner in the long
# campaign.
BYTES_PER_CONSOLE_LINE = 512
HEAP_SLACK = 4 << 20


def console_entries(dump):
    """The dumped console after its banner as (typed line, output lines) pairs, in order. An entered line
    stays on the console as typed, without its prompt; no output line is one of the typed lines."""
    entries = []
    for line in dump:
        if line in LINES:
            entries.append((line, []))
        elif entries:
            entries[-1][1].append(line)
    return entries


def drift_figures(out):
    """The frame medians of the --bench-every lines and the median of their first and second half."""
    medians = [float(MEDIAN.search(m.group(0)).group(1)) for m in BENCH_LINE.finditer(out)]
    if len(medians) < 4:
        return medians, None, None
    return medians, statistics.median(medians[1:len(medians) // 2]), statistics.median(medians[len(medians) // 2:])


class SoakTest(unittest.TestCase):
    def test_long_run_holds_heap_gl_objects_gl_errors_and_console(self):
        folder = scratch_dir()
        try:
            dump_path = os.path.join(folder, "console.txt")
            typed = []
            with XSession() as x:
                p = Program(x, "--mode", "640x480", "--windowed", "--check-gl", "--bench-every", "5",
                            "--resources-every", "2", "--dump-console", dump_path)
                x.wait_for_main_window("^[0-9]+$")
                start = time.time()
                while time.time() - start < SECONDS:
                    step = len(typed)
                    x.key("Tab")
                    x.type(LINES[step % len(LINES)])
                    x.key("Return")
                    x.key("Tab")
                    typed.append(LINES[step % len(LINES)])
                    x.move_mouse_relative(40 if step % 2 else -40, 10 if step % 4 < 2 else -10)
                    x.hold("Up" if step % 2 else "Down", 3)
                x.key("Escape")
                code, out, err = p.finish(timeout=60)
            self.assertEqual(code, 0, err)
            with open(dump_path, encoding="latin-1", newline="") as f:
                dump = f.read().split("\r\n")[:-1]
        finally:
            remove_dir(folder)

        reports = [tuple(int(v) for v in m.groups()) for m in RESOURCES.finditer(out)]
        medians, early, late = drift_figures(out)
        print(f"heap bytes and console lines over time: {[(r[0], r[4]) for r in reports]}", file=sys.stderr)
        # For information (scripts/soak-campaign.sh shows them): frame times follow the machine's load.
        print(f"frame medians ms: {' '.join(f'{m:.2f}' for m in medians)}", file=sys.stderr)
        if early and late:
            print(f"drift: first half {early:.2f} ms, second half {late:.2f} ms, ratio {late / early:.2f}",
                  file=sys.stderr)
        self.assertIn("gl_errors 0", out)

        # The last report is the one at exit; there must be enough before it to see a trend.
        self.assertGreater(len(reports), 6, out)
        # Every texture, buffer and display list is made at start-up and kept to the end.
        objects = {r[1:4] for r in reports}
        self.assertEqual(len(objects), 1, f"GL objects (textures, buffers, lists) changed: {reports}")

        # The console holds every line typed, in order, each with the same output each time, and nothing else.
        self.assertEqual(dump[-1:], [">"], "the console does not end with its empty input line")
        entries = console_entries(dump[:-1])
        self.assertEqual([t for t, _ in entries], typed)
        for line in LINES:
            outputs = {tuple(o) for t, o in entries if t == line}
            self.assertEqual(len(outputs), 1, f"{line!r} printed differently: {outputs}")
        self.assertEqual(reports[-1][4], len(dump))
        self.assertEqual([r[4] for r in reports], sorted(r[4] for r in reports))

        # After the warm-up (the first third) the heap grows by no more than the console's new lines cost.
        warm = reports[len(reports) // 3:]
        middle, last = warm[:len(warm) // 2], warm[len(warm) // 2:]
        base_heap = statistics.median(r[0] for r in middle)
        late_heap = statistics.median(r[0] for r in last)
        new_lines = last[-1][4] - middle[0][4]
        allowed = new_lines * BYTES_PER_CONSOLE_LINE + HEAP_SLACK
        self.assertLessEqual(late_heap - base_heap, allowed,
                             f"the heap grew by {late_heap - base_heap} bytes with {new_lines} new console lines: "
                             f"{[r[0] for r in reports]}")


if __name__ == "__main__":
    unittest.main()
