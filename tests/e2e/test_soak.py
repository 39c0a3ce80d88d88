"""A soak run of the whole program: frames for a long time while the console opens and closes, lines are
typed and run and the camera moves. Resident memory must stop growing after the warm-up, GL errors must stay
at zero and the frame time must not drift. HALVANE_SOAK_SECONDS sets the length (60 by default; the full
campaign is 600)."""

import os
import re
import statistics
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from test_program import BENCH_LINE, Program  # noqa: E402
from xsession import XSession  # noqa: E402

SECONDS = int(os.environ.get("HALVANE_SOAK_SECONDS", "60"))
MEDIAN = re.compile(r"median_ms ([\d.]+)")


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError("no VmRSS")


class SoakTest(unittest.TestCase):
    def test_long_run_holds_memory_gl_errors_and_frame_time(self):
        lines = ["i := i + 1", "s := format('%d frames', 60)", "About;", "x := copy('abcdef', 2, 3)",
                 "y := ;", "FOR k := 1 TO 200 DO z := k mod 7"]
        samples = []
        with XSession() as x:
            p = Program(x, "--mode", "640x480", "--windowed", "--check-gl", "--bench-every", "5")
            x.wait_for_window("^[0-9]+$")
            pid = p.process.pid
            start = time.time()
            step = 0
            while time.time() - start < SECONDS:
                x.key("Tab")
                x.type(lines[step % len(lines)])
                x.key("Return")
                x.key("Tab")
                x.move_mouse_relative(40 if step % 2 else -40, 10 if step % 4 < 2 else -10)
                x.hold("Up" if step % 2 else "Down", 0.05)
                samples.append((time.time() - start, resident_kb(pid)))
                step += 1
                time.sleep(0.5)
            x.key("Escape")
            code, out, err = p.finish(timeout=60)
        self.assertEqual(code, 0, err)
        print(f"resident kB over time: {samples[::max(1, len(samples) // 12)]}", file=sys.stderr)
        print(out, file=sys.stderr)
        self.assertIn("gl_errors 0", out)

        warm = [kb for t, kb in samples if t >= SECONDS / 3]
        self.assertGreater(len(warm), 3)
        # The console keeps every line it is given, a few bytes each; anything more is a leak. (A sanitizer
        # build holds freed memory back on purpose and checks leaks itself.)
        if "ASAN_OPTIONS" not in os.environ:
            self.assertLess(max(warm) - warm[0], 4096, f"resident memory grew: {warm}")

        medians = [float(MEDIAN.search(m.group(0)).group(1)) for m in BENCH_LINE.finditer(out)]
        self.assertGreaterEqual(len(medians), 4, out)
        early = statistics.median(medians[1:len(medians) // 2])
        late = statistics.median(medians[len(medians) // 2:])
        self.assertLess(late, early * 1.5 + 0.5, f"frame time drifted: {medians}")


if __name__ == "__main__":
    unittest.main()
