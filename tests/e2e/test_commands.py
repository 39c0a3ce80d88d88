"""End-to-end tests of the console commands that drive the engine: HalvaneTest in a private Xvfb session,
the commands given with --exec or typed, their effects read back from --report-camera, the console's lines
and the pictures they write."""

import os
import re
import subprocess
import sys
import unittest
import zlib

sys.path.insert(0, os.path.dirname(__file__))
from png import read_png  # noqa: E402
from test_program import BENCH_LINE, PROGRAM, SOURCE, camera  # noqa: E402
from xsession import XSession, remove_dir, scratch_dir, wait_for_exit  # noqa: E402

COMMANDS = ["Quit", "About", "ConDump", "GLExtensions", "GLRenderer", "Help", "Print", "Camera", "CameraX", "CameraY",
            "CameraZ", "CameraPitch", "CameraYaw", "Model", "Screenshot", "Fire", "FireOff", "FireOn", "Speed",
            "VSync", "Frame", "Fps"]




class Run:
    """HalvaneTest in a 640 x 480 window started in a scratch folder that sees the repository's Data, so
    that the files a script writes by relative name land in that folder."""

    def __init__(self, test, *flags, frames=None):
        self.test = test
        self.folder = scratch_dir()
        test.addCleanup(remove_dir, self.folder)
        os.symlink(os.path.join(SOURCE, "Data"), os.path.join(self.folder, "Data"))
        os.symlink(os.path.join(SOURCE, "tests", "e2e", "models"), os.path.join(self.folder, "m"))
        self.dump = self.path("console.txt")
        self.args = ["--mode", "640x480", "--windowed", "--report-camera", "--dump-console", self.dump, *flags]
        if frames:
            self.args += ["--frames", str(frames)]

    def path(self, name):
        return os.path.join(self.folder, name)

    def start(self, x):
        self.process = subprocess.Popen([PROGRAM, *self.args], cwd=self.folder, env=x.env(),
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        return self

    def finish(self, timeout=60):
        """Waits for the exit (status 0) and reads the console's lines; returns standard output and error."""
        out, err = wait_for_exit(self.process, timeout)
        self.test.assertEqual(self.process.returncode, 0, err)
        with open(self.dump, "rb") as f:
            self.lines = f.read().decode("latin-1").split("\r\n")[:-1]
        self.err = err
        return out

    def run(self, timeout=60):
        with XSession() as x:
            self.start(x)
            return self.finish(timeout)

    def after(self, line):
        """The console's lines that the entered line printed (up to the next entered line or the prompt)."""
        at = self.lines.index(line) + 1
        end = at
        while end < len(self.lines) and not self.lines[end].startswith(">") and self.lines[end] not in self.entered:
            end += 1
        return self.lines[at:end]

    @property
    def entered(self):
        return [self.args[i + 1] for i, a in enumerate(self.args) if a == "--exec"]


def execs(*lines):
    flags = []
    for line in lines:
        assert len(line) <= 38, f"longer than the console's input line: {line}"
        flags += ["--exec", line]
    return flags


class CommandsTest(unittest.TestCase):
    def test_help_lists_every_declaration_and_describes_each_command(self):
        r = Run(self, *execs("Help;", *[f"Help('{name}')" for name in COMMANDS]), frames=3)
        r.run()
        declarations = r.after("Help;")
        self.assertEqual([d[:len(n)] for d, n in zip(declarations, COMMANDS)], COMMANDS)
        self.assertEqual(len(declarations), len(COMMANDS), declarations)
        self.assertEqual(declarations[:5], ["Quit;", "About;", "ConDump(string);", "GLExtensions;", "GLRenderer;"])
        for name, declaration in zip(COMMANDS, declarations):
            shown = r.after(f"Help('{name}')")
            self.assertEqual(shown[0], declaration)
            self.assertGreaterEqual(len(shown), 2, f"{name} has no description")

    def test_camera_sets_the_view_and_its_readers_give_it_back(self):
        r = Run(self, *execs("Camera(1.5, 2.25, -3, 10, -20)",
                             "IF CameraX = 1.5 THEN About",
                             "IF CameraZ = -3 THEN GLRenderer",
                             "Camera(CameraY, 2, 0, 0, CameraYaw+5)"), frames=5)
        out = r.run()
        self.assertEqual(camera(out), [2.25, 2.0, 0.0, 0.0, -15.0])
        self.assertEqual(len(r.after("IF CameraX = 1.5 THEN About")), 4)
        self.assertIn("llvmpipe", r.after("IF CameraZ = -3 THEN GLRenderer")[0])

    def test_wrong_kinds_and_counts_are_the_languages_errors_with_positions(self):
        cases = {
            "Camera(1, 2, 3)": "Not enough arguments for function CAMERA (3 instead of 5).",
            "FireOff(1)": "Too many arguments for function FIREOFF!",
            "Fire(1, 'red', 0, 1)": "Function FIRE expects type INTEGER/FLOAT instead of type STRING at argument 2",
            "x := 1; Screenshot(x)":
                "Function SCREENSHOT expects type STRING instead of type VAR INTEGER at argument 1",
        }
        r = Run(self, *execs(*cases), frames=3)
        out = r.run()
        for line, message in cases.items():
            text = " ".join(r.after(line))
            self.assertTrue(text.startswith("Runtimeerror: "), text)
            self.assertIn(message, text.replace(" \r", "").replace("  ", " "))
            self.assertIn("[Position ", text)
        self.assertEqual(camera(out), [0.0, 2.0, 0.0, 0.0, 0.0])

    def test_screenshot_writes_the_next_frame_and_shows_the_fires_colour(self):
        look = "Camera(0, 1.3, 4, 0, 0)"
        r = Run(self, *execs(look, "FireOff; Screenshot('off.png'); Frame",
                             "FireOn; Fire(0,0,1,1); Frame; Frame", "Screenshot('blue.png'); Frame",
                             "Fire(1, 0, 0, 1); Frame; Frame;", "Screenshot('red.png')", look),
                frames=10)  # the frames the script draws count too
        r.run()
        w, h, off = read_png(r.path("off.png"))
        self.assertEqual((w, h), (640, 480))

        def brighter(name, channel, other):
            _, _, shot = read_png(r.path(name))
            return sum(1 for y in range(0, h, 2) for x in range(0, w, 2)
                       if shot[y][x * 3 + channel] > off[y][x * 3 + channel] + 40
                       and shot[y][x * 3 + other] <= off[y][x * 3 + other] + 8)
        self.assertGreater(brighter("blue.png", 2, 0), 100)
        self.assertGreater(brighter("red.png", 0, 2), 100)
        self.assertEqual(brighter("blue.png", 0, 2), 0)

    def test_a_screenshot_that_cannot_be_written_says_so(self):
        r = Run(self, *execs("Screenshot('no/such/shot.png'); Frame"), frames=2)
        r.run()
        self.assertIn("Cannot create file no/such/shot.png", "".join(r.after("Screenshot('no/such/shot.png'); Frame")))


    def test_a_failing_screenshot_prints_above_the_input_line_never_into_it(self):
        r = Run(self, "--bench")
        with XSession() as x:
            r.start(x)
            x.wait_for_main_window()
            x.key("Tab")
            x.type("Screenshot('no/x.png')")
            x.key("Return")
            x.wait_for_frame()  # the message comes at the next frame
            x.type("ab")
            x.key("Escape")
            r.finish()
        at = r.lines.index("Screenshot('no/x.png')")
        self.assertEqual(r.lines[at + 1:], ["Cannot create file no/x.png", ">ab"])

class SettingsTest(unittest.TestCase):
    def test_model_shows_another_file_and_keeps_it_when_the_next_cannot_be_read(self):
        r = Run(self, *execs("Model('m/cube.ASE')", "Camera(0, 0, 5, 0, 0)"))
        with XSession() as x:
            r.start(x)
            # The caption counts the one object of the cube. A model of one's own is shown in the viewer,
            # which leaves the pointer alone: a frame after the line is waited for as the picture it wrote.
            window = x.wait_for_window("^1$")
            x.key("Tab")
            x.type("Model('m/none.ASE')")
            x.key("Return")
            x.type("Screenshot('s.png')")
            x.key("Return")
            x.wait_until(lambda: os.path.exists(r.path("s.png")), "the picture of a frame after the line")
            self.assertEqual(x.window_name(window), "1")
            x.key("Escape")
            r.finish()
        printed = "".join(r.after("Model('m/none.ASE')"))
        self.assertTrue(printed.startswith("Could not load model m/none.ASE: "), printed)
        self.assertIn("Could not load model m/none.ASE: ", r.err)
        self.assertEqual(r.after("Model('m/cube.ASE')"), [])

    def test_speed_sets_how_far_a_held_arrow_moves_each_frame(self):
        for speed, check in [("0", lambda z: self.assertEqual(z, 0.0)), ("5", lambda z: self.assertLessEqual(z, -5.0))]:
            with self.subTest(speed=speed):
                r = Run(self, *execs(f"Speed({speed})"))
                with XSession() as x:
                    r.start(x)
                    x.wait_for_main_window("^[0-9]+$")
                    x.hold("Up", 10)
                    x.key("Escape")
                    check(camera(r.finish())[2])

    def test_vsync_switches_the_swap_interval_or_says_the_driver_cannot(self):
        # Xvfb's GLX may refuse every swap interval; then the console says so.
        for flag, line, wanted in [("--vsync", "VSync(FALSE)", {0}), ("--no-vsync", "VSync(TRUE)", {-1, 1})]:
            with self.subTest(line=line):
                r = Run(self, flag, "--report-vsync", *execs(line), frames=3)
                out = r.run()
                match = re.search(r"^swap_interval (-?\d+)$", out, re.M)
                self.assertTrue(match, out)
                if r.after(line):
                    self.assertEqual(r.after(line), ["The driver cannot switch vertical sync"])
                else:
                    self.assertIn(int(match.group(1)), wanted)


class FlythroughTest(unittest.TestCase):
    def test_the_example_script_flies_down_the_hall_writing_four_pictures(self):
        r = Run(self, "--run", os.path.join("Data", "Scripts", "flythrough.txt"), "--bench")
        out = r.run()
        self.assertEqual(int(BENCH_LINE.search(out).group(1)), 120)  # the script's frames, then Quit
        self.assertEqual(camera(out), [0.0, 2.0, -31.2, -3.0, -10.23])
        pictures = [read_png(r.path(f"flythrough{n}.png")) for n in range(1, 5)]
        for width, height, _ in pictures:
            self.assertEqual((width, height), (640, 480))
        self.assertEqual(len({zlib.crc32(b"".join(rows)) for _, _, rows in pictures}), 4)
        # The first is taken in front of the fire, the others past it: count its yellow pixels.
        def fire_pixels(rows):
            return sum(1 for y in range(0, 480, 2) for x in range(0, 640, 2)
                       if rows[y][x * 3] > 220 and rows[y][x * 3 + 1] > 150 and rows[y][x * 3 + 2] < 100)
        self.assertGreater(fire_pixels(pictures[0][2]), 500)
        self.assertEqual([fire_pixels(rows) for _, _, rows in pictures[1:]], [0, 0, 0])
        self.assertEqual(r.lines[-1], ">")


class ScriptedFramesTest(unittest.TestCase):
    def test_escape_stops_a_long_scripted_animation(self):
        r = Run(self, "--bench")
        with XSession() as x:
            r.start(x)
            x.wait_for_main_window()
            x.key("Tab")
            x.type("FOR i := 1 TO 100000 DO Frame;")
            x.key("Return")
            for _ in range(5):  # frames drawn by the loop: each one handles the input first
                x.wait_for_frame()
            x.key("Escape")
            out = r.finish(timeout=30)
        self.assertIn("Script stopped.", " ".join(r.after("FOR i := 1 TO 100000 DO Frame;")))
        # Frames were drawn, however many the machine managed, and the loop did not run to its end.
        frames = int(BENCH_LINE.search(out).group(1))
        self.assertGreater(frames, 1)
        self.assertLess(frames, 100000)

    def test_the_last_frame_of_a_frames_run_stops_a_script_that_draws_frames(self):
        r = Run(self, "--bench", *execs("WHILE TRUE DO Frame;", "About;"), frames=10)
        out = r.run(timeout=60)
        self.assertEqual(int(BENCH_LINE.search(out).group(1)), 10)
        self.assertIn("Script stopped.", " ".join(r.after("WHILE TRUE DO Frame;")))

    def test_fps_is_the_timers_figure_once_a_second_has_passed(self):
        # The line draws frames until the figure is there, then closes the program.
        line = "REPEAT Frame UNTIL Fps>0; About; Quit"
        r = Run(self, "--frames", "100000")
        with XSession() as x:
            r.start(x)
            x.wait_for_main_window()
            x.key("Tab")
            x.type(line)
            x.key("Return")
            r.finish(timeout=30)
        self.assertEqual(len(r.after(line)), 4, r.lines)


if __name__ == "__main__":
    unittest.main()
