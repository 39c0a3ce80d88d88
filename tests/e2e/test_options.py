"""End-to-end tests of the options for real use: a model of one's own (--model), the start view
(--camera), the movement per frame (--speed), the fire left out (--no-fire), frame pacing
(--vsync, --no-vsync) and the messages of loads that fail."""

import glob
import math
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from png import read_pixels  # noqa: E402
from test_program import PROGRAM, SOURCE, camera  # noqa: E402
from xsession import Scratch, XSession  # noqa: E402

CUBE = os.path.join(SOURCE, "tests", "e2e", "models", "cube.ASE")
FIXTURES = os.environ.get("HALVANE_FIXTURES", os.path.join(SOURCE, "..", "shared", "fixtures"))
WINDOW = ["--mode", "640x480", "--windowed"]


def run(x, *flags, cwd=SOURCE, env=None, timeout=60):
    result = subprocess.run([PROGRAM, *WINDOW, *flags], cwd=cwd, env=env or x.env(), capture_output=True,
                            text=True, timeout=timeout)
    return result.returncode, result.stdout, result.stderr


def console_text(path):
    """The console's lines as one text: long lines are wrapped, so a message may span several."""
    with open(path, "rb") as f:
        return "".join(f.read().decode("latin-1").split("\r\n"))


def lit(pixel):
    return sum(pixel) > 60


class ModelTest(Scratch):
    def test_own_model_is_framed_whole_from_above_and_to_one_side(self):
        shot = self.path("cube.png")
        with XSession() as x:
            code, out, err = run(x, "--model", CUBE, "--frames", "5", "--report-camera", "--screenshot", shot)
        self.assertEqual(code, 0, err)
        self.assertNotIn("Could not load model", err)
        # A cube of side 2 about the origin: its sphere (radius sqrt 3) fills the 30-degree view's height
        # from sqrt(3) / sin(15 degrees) away, seen 25 degrees from above and 35 degrees round.
        x_, y, z, pitch, yaw = camera(out)
        self.assertEqual((pitch, yaw), (-25.0, 35.0))
        self.assertAlmostEqual(math.sqrt(x_ * x_ + y * y + z * z), math.sqrt(3) / math.sin(math.radians(15)),
                               places=3)
        self.assertGreater(y, 0.0)
        rows = read_pixels(shot)
        # The cube's corner nearest the eye is in the middle; the screen's corners show nothing.
        self.assertTrue(all(lit(rows[240 + dy][320 + dx]) for dx in (-100, 0, 100) for dy in (-100, 0, 100)))
        self.assertFalse(any(lit(rows[y_][x__]) for y_ in (5, 474) for x__ in (5, 634)))
        # cube.tga beside the model, not in Data/Textures: its one colour, lit, covers the faces.
        r, g, b = rows[240][320]
        self.assertTrue(g > r and g > b, rows[240][320])
        self.assertNotIn("Could not load texture", err)

    def test_models_among_the_fixtures_load_and_show(self):
        models = sorted(glob.glob(os.path.join(FIXTURES, "ase", "*.[aA][sS][eE]")))
        if not models:
            self.skipTest(f"no ASE fixtures in {FIXTURES}/ase")
        with XSession() as x:
            for model in models[:4]:
                with self.subTest(model=os.path.basename(model)):
                    shot = self.path("fixture.png")
                    code, out, err = run(x, "--model", model, "--frames", "3", "--report-camera",
                                         "--screenshot", shot)
                    self.assertEqual(code, 0, err)
                    self.assertNotIn("Could not load model", err)
                    self.assertGreater(camera(out)[2], 0.0)
                    rows = read_pixels(shot)
                    self.assertTrue(any(lit(p) for row in rows[200:280] for p in row[280:360]),
                                    "nothing drawn in the middle of the view")

    def test_model_that_does_not_load_says_why_on_the_console_and_standard_error(self):
        broken = self.path("broken.ase")
        with open(broken, "w") as f:
            f.write("*3DSMAX_ASCIIEXPORT 200\n*SCENE {\n")
        missing = self.path("missing.ase")
        cases = [(broken, "Brackets do not match!"), (missing, "Cannot open file")]
        with XSession() as x:
            for model, reason in cases:
                with self.subTest(reason=reason):
                    dump = self.path("console.txt")
                    code, out, err = run(x, "--model", model, "--frames", "3", "--bench", "--dump-console", dump)
                    self.assertEqual(code, 1, "a batch run whose model did not load fails after its frames")
                    self.assertIn("frames 3", out)
                    message = f"Could not load model {model}: {reason}"
                    self.assertIn(message, err)
                    self.assertIn(message, console_text(dump))
                    with open(dump, "rb") as f:
                        lines = f.read().decode("latin-1").split("\r\n")
                    self.assertEqual(lines[-2], ">", "the input line stays last, after the message")

    def test_bundled_hall_loads_without_a_message(self):
        with XSession() as x:
            code, _, err = run(x, "--frames", "3")
        self.assertEqual(code, 0, err)
        self.assertEqual(err, "")


class CameraAndSpeedTest(unittest.TestCase):
    def test_camera_option_sets_the_start_position_and_angles(self):
        with XSession() as x:
            for value, expected in [("1.5,-2,30", [1.5, -2.0, 30.0, 0.0, 0.0]),
                                    ("1,2,3,10,-20.5", [1.0, 2.0, 3.0, 10.0, -20.5])]:
                with self.subTest(value=value):
                    code, out, err = run(x, "--camera", value, "--frames", "3", "--report-camera")
                    self.assertEqual(code, 0, err)
                    self.assertEqual(camera(out), expected)

    def test_camera_wins_over_the_models_framing(self):
        with XSession() as x:
            code, out, err = run(x, "--model", CUBE, "--camera", "0,0,20", "--frames", "3", "--report-camera")
        self.assertEqual(code, 0, err)
        self.assertEqual(camera(out), [0.0, 0.0, 20.0, 0.0, 0.0])

    def test_bad_values_are_refused(self):
        for flags in [["--camera", "1,2"], ["--camera", "1,2,3,4"], ["--camera", "1,2,3,4,5,6"],
                      ["--camera", "1,,3"], ["--camera", "a,b,c"], ["--camera", "inf,0,0"], ["--camera"],
                      ["--speed", "-1"], ["--speed", "fast"], ["--speed", "nan"], ["--model", ""]]:
            with self.subTest(flags=flags):
                result = subprocess.run([PROGRAM, *flags], capture_output=True, text=True)
                self.assertEqual(result.returncode, 2)
                self.assertTrue(result.stderr.startswith("HalvaneTest: "), result.stderr)

    def hold_up(self, *flags):
        with XSession() as x:
            p = subprocess.Popen([PROGRAM, *WINDOW, "--batch", "--report-camera", *flags], cwd=SOURCE,
                                 env=x.env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            x.wait_for_main_window("^[0-9]+$")
            x.hold("Up", 10)
            x.key("Escape")
            out, err = p.communicate(timeout=30)
        self.assertEqual(p.returncode, 0, err)
        return camera(out)

    def test_speed_is_the_movement_of_each_frame(self):
        # Every frame with Up held moves exactly 4 units down -z: the sum stays a whole multiple (of at least
        # one frame; how many depends on the machine's speed).
        x_, _, z, _, _ = self.hold_up("--speed", "4")
        self.assertLessEqual(z, -4.0)
        self.assertEqual(z % 4, 0.0)
        self.assertEqual(x_, 0.0)
        self.assertEqual(self.hold_up("--speed", "0")[:3], [0.0, 2.0, 0.0])


class FireTest(Scratch):
    def shot(self, x, name, *flags):
        path = self.path(name)
        code, _, err = run(x, "--camera", "0,1.5,5", "--frames", "20", "--screenshot", path, *flags)
        self.assertEqual(code, 0, err)
        return read_pixels(path)

    def test_no_fire_leaves_the_fire_out(self):
        with XSession() as x:
            plain = [self.shot(x, f"plain{i}.png", "--no-fire") for i in range(2)]
            fire = self.shot(x, "fire.png")
        # Without the fire nothing random is drawn: two runs give the same picture. The fire in front of
        # the camera changes it.
        self.assertEqual(plain[0], plain[1])
        changed = sum(1 for a, b in zip(plain[0], fire) for p, q in zip(a, b) if p != q)
        self.assertGreater(changed, 500)


class VSyncTest(unittest.TestCase):
    def test_interactive_runs_ask_for_sync_and_automation_runs_do_not(self):
        # GLX under Xvfb offers no swap interval at all; EGL on the same X server takes one and reports it
        # back, so the test runs the program with SDL's EGL path.
        cases = [([], 1), (["--no-vsync"], 0), (["--frames", "3"], 0), (["--frames", "3", "--vsync"], 1),
                 (["--bench"], 0), (["--bench", "--vsync"], 1)]
        with XSession() as x:
            env = x.env(SDL_VIDEO_X11_FORCE_EGL="1")
            for flags, interval in cases:
                with self.subTest(flags=flags):
                    code, out, err = run(x, "--batch", "--exec", "Quit;", "--report-vsync", *flags, env=env)
                    self.assertEqual(code, 0, err)
                    self.assertIn(f"swap_interval {interval}\n", out)


class StartupInputTest(Scratch):
    def test_exec_line_longer_than_the_console_input_is_refused_before_any_frame(self):
        longest = "x := 1;" + " " * 24 + "About;"  # 37 characters: the input line holds 38 at 640x480
        dump = self.path("console.txt")
        with XSession() as x:
            code, out, err = run(x, "--frames", "3", "--exec", longest + " ", "--dump-console", dump)
            self.assertEqual(code, 0, err)
            self.assertIn(longest + " ", console_text(dump))
            code, out, err = run(x, "--frames", "3", "--bench", "--exec", "About;", "--exec", longest + "  ")
        self.assertEqual(code, 2)
        self.assertIn("HalvaneTest: --exec line of 39 characters is longer than the console's input line of 38",
                      err)
        self.assertNotRegex(out, r"frames [1-9]")

    def test_exec_line_with_a_key_the_console_acts_on_is_refused_before_any_frame(self):
        with XSession() as x:
            for line, what in (("About;\rHelp;", "a carriage return at character 7"),
                               ("x := 12\b3;", "a Backspace at character 8")):
                code, out, err = run(x, "--frames", "3", "--bench", "--exec", line)
                self.assertEqual(code, 2, err)
                self.assertIn(f"HalvaneTest: --exec line holds {what}, which the console would take as a key", err)
                self.assertNotRegex(out, r"frames [1-9]")

    def test_run_file_runs_with_the_console_commands_in_order_with_exec(self):
        script = self.path("three.txt")
        with open(script, "w") as f:
            f.write("FOR i := 1 TO 3 DO\n  About;\n")
        broken = self.path("broken.txt")
        with open(broken, "w") as f:
            f.write("About;\nx := ;\n")
        dump = self.path("console.txt")
        with XSession() as x:
            code, _, err = run(x, "--frames", "3", "--exec", "GLRenderer;", "--run", script, "--run", broken,
                               "--dump-console", dump)
        self.assertEqual(code, 0, err)
        with open(dump, "rb") as f:
            lines = f.read().decode("latin-1").split("\r\n")[:-1]
        start = lines.index("GLRenderer;")
        dashes = "-" * 76
        # The renderer's line, three banners from the loop, then the second file's syntax error (it does
        # not run at all) as the console prints it, and the input line last.
        self.assertEqual(lines[start + 2:start + 14].count(dashes), 6)
        self.assertTrue(lines[start + 14].startswith("Syntaxerror: "), lines[start + 14:])
        self.assertEqual(lines[-1], ">")

    def test_run_refuses_what_is_not_a_small_regular_file(self):
        fifo = self.path("fifo")
        os.mkfifo(fifo)
        large = self.path("large.txt")
        with open(large, "wb") as f:
            f.truncate((1 << 20) + 1)
        cases = [(fifo, "is not a regular file"), (self.folder, "is not a regular file"),
                 ("/dev/zero", "is not a regular file"), (self.path("none.txt"), "Cannot open script file"),
                 (large, "is larger than 1048576 bytes")]
        with XSession() as x:
            for path, message in cases:
                with self.subTest(path=path):
                    code, out, err = run(x, "--frames", "3", "--bench", "--run", path, timeout=30)
                    self.assertEqual(code, 2, err)
                    self.assertIn(message, err)
                    self.assertIn(path, err)
                    self.assertNotRegex(out, r"frames [1-9]")


class ConDumpTest(Scratch):
    def script(self, text):
        path = self.path("script.txt")
        with open(path, "w") as f:
            f.write(text)
        return path

    def test_dump_cut_by_a_file_size_limit_keeps_the_old_files(self):
        target, at_exit = self.path("target.txt"), self.path("at_exit.txt")
        for path in (target, at_exit):
            with open(path, "w") as f:
                f.write("old content\n")
        script = self.script("FOR i := 1 TO 10 DO About;\nConDump('" + target + "');\n")

        def limit_file_size():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (2000, 2000))

        with XSession() as x:
            result = subprocess.run([PROGRAM, *WINDOW, "--frames", "3", "--run", script, "--dump-console", at_exit],
                                    cwd=SOURCE, env=x.env(), capture_output=True, text=True, timeout=60,
                                    preexec_fn=limit_file_size, restore_signals=False)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(f"Cannot write file {at_exit}: File too large; nothing was written and the file is as it was",
                      result.stderr)
        for path in (target, at_exit):
            with open(path) as f:
                self.assertEqual(f.read(), "old content\n")
        self.assertEqual(sorted(os.listdir(self.folder)), ["at_exit.txt", "script.txt", "target.txt"])

    def test_dump_into_a_fifo_or_a_folder_is_refused_and_nothing_blocks(self):
        fifo = self.path("fifo")
        os.mkfifo(fifo)
        dump = self.path("console.txt")
        script = self.script(f"ConDump('{fifo}');\nConDump('{self.folder}');\n")
        with XSession() as x:
            code, _, err = run(x, "--frames", "3", "--run", script, "--dump-console", dump, timeout=30)
        self.assertEqual(code, 0, err)
        text = console_text(dump)
        for target in (fifo, self.folder):
            self.assertIn(f"Cannot create file {target}: not a regular file", text)


class StartupLoadTest(Scratch):
    def test_console_background_that_does_not_load_is_reported_and_the_program_runs(self):
        shutil.copytree(os.path.join(SOURCE, "Data"), self.path("Data"))
        with open(self.path(os.path.join("Data", "UI", "conback.JPG")), "wb") as f:
            f.write(b"\xff\xd8\xff\xe0 not a picture")
        dump = self.path("console.txt")
        with XSession() as x:
            code, out, err = run(x, "--frames", "10", "--bench", "--dump-console", dump, cwd=self.folder)
        self.assertEqual(code, 0, err)
        self.assertIn("frames 10", out)
        message = "Could not load console background Data\\UI\\conback.JPG"
        self.assertIn(message, err)
        self.assertIn(message, console_text(dump))


class HelpTest(unittest.TestCase):
    def test_help_lists_exactly_the_options_of_the_readmes_table(self):
        with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
            rows = [line.split("|")[1] for line in f if line.startswith("| `--")]
        documented = {name for row in rows for name in re.findall(r"`(--[a-z-]+)", row)}
        result = subprocess.run([PROGRAM, "--help"], capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 0)
        # An option's line starts with two blanks; its names come before the gap to its text.
        listed = {name for line in result.stdout.splitlines() if line.startswith("  -")
                  for name in re.findall(r"--[a-z-]+", line.strip().split("  ")[0])}
        self.assertEqual(listed, documented)
        self.assertIn("install it and run it from anywhere", result.stdout)


if __name__ == "__main__":
    unittest.main()
