"""End-to-end tests of the viewer path (a model of one's own): orbit, pan and zoom by real mouse drags and
the wheel, F and Home, the H key list, the W, T, L, G and X switches seen in the pixels, and F12 screenshots,
in the hall too."""

import math
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from png import read_pixels  # noqa: E402
from test_program import PROGRAM, SOURCE, camera  # noqa: E402
from xsession import XSession, remove_dir, scratch_dir, wait_for_exit  # noqa: E402

CUBE = os.path.join(SOURCE, "tests", "e2e", "models", "cube.ASE")
# The cube (side 2 about the origin) framed whole: its sphere fills the view from this far, seen from above
# and to one side.
FRAMED_DISTANCE = math.sqrt(3) / math.sin(math.radians(15))
FRAMED_PITCH, FRAMED_YAW = -25.0, 35.0


def axes(pitch, yaw):
    """The camera's forward, right and up in the world."""
    p, y = math.radians(pitch), math.radians(yaw)
    forward = (-math.cos(p) * math.sin(y), math.sin(p), -math.cos(p) * math.cos(y))
    right = (math.cos(y), 0.0, -math.sin(y))
    up = (math.sin(p) * math.sin(y), math.cos(p), math.sin(p) * math.cos(y))
    return forward, right, up


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


FRAMED_POSITION = [-c * FRAMED_DISTANCE for c in axes(FRAMED_PITCH, FRAMED_YAW)[0]]


class Viewer:
    """HalvaneTest on a model in a 640 x 480 window, started in a scratch folder that has the program's
    data, so that F12's pictures land there."""

    def __init__(self, test, x, *flags, model=CUBE):
        self.x = x
        self.folder = scratch_dir()
        test.addCleanup(remove_dir, self.folder)
        os.symlink(os.path.join(SOURCE, "Data"), os.path.join(self.folder, "Data"))
        self.dump = os.path.join(self.folder, "console.txt")
        self.hall = model is None
        args = ["--mode", "640x480", "--windowed", "--no-fire", "--report-camera", "--dump-console", self.dump]
        if model:
            args += ["--model", model]
        self.process = subprocess.Popen([PROGRAM, *args, *flags], cwd=self.folder, env=x.env(),
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.window = x.wait_for_window("^[0-9]+$")
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window], env=x.env(),
                                  capture_output=True, text=True, check=True).stdout
        fields = dict(line.split("=") for line in geometry.split())
        self.centre = (int(fields["X"]) + int(fields["WIDTH"]) // 2, int(fields["Y"]) + int(fields["HEIGHT"]) // 2)

    def drag(self, button, dx, dy, shift=False):
        self.x.xdotool("mousemove", str(self.centre[0]), str(self.centre[1]))
        if shift:
            self.x.xdotool("keydown", "shift")
        self.x.xdotool("mousedown", str(button), "mousemove_relative", "--", str(dx), str(dy), "mouseup", str(button))
        if shift:
            self.x.xdotool("keyup", "shift")
        if self.hall:  # mouse look: the travel counts once a frame has taken the pointer back
            self.x.wait_for_mouse_at(self.centre)

    def wheel(self, steps):
        self.x.xdotool("mousemove", str(self.centre[0]), str(self.centre[1]))
        for _ in range(steps):
            self.x.xdotool("click", "4")  # away from the user

    def key(self, *keys):
        self.x.key(*keys)

    def shot(self, number):
        """F12, then the picture it wrote (all at once: it appears whole). Input sent before F12 was handled
        before the frame it shows."""
        self.key("F12")
        path = os.path.join(self.folder, f"halvane-{number:04d}.png")
        self.x.wait_until(lambda: os.path.exists(path), f"the picture {path}")
        return read_pixels(path)

    def finish(self):
        self.x.key("Escape")
        out, err = wait_for_exit(self.process, 30)
        assert self.process.returncode == 0, err
        with open(self.dump, "rb") as f:
            self.console = f.read().decode("latin-1").split("\r\n")
        return camera(out)


def count(rows, test, box=(0, 0, 640, 480)):
    left, top, right, bottom = box
    return sum(1 for y in range(top, bottom) for x in range(left, right) if test(rows[y][x]))


class OrbitTest(unittest.TestCase):
    def test_drags_and_the_wheel_turn_pan_and_zoom_about_the_model(self):
        # (what is done, then a check of the camera it leaves)
        def about_the_cube(c, distance=FRAMED_DISTANCE):
            self.assertAlmostEqual(math.hypot(*c[:3]), distance, places=2)
            forward = axes(c[3], c[4])[0]
            self.assertAlmostEqual(dot(forward, c[:3]), -distance, places=2)  # still looking at its centre

        def turned_right(c):
            self.assertAlmostEqual(c[4], FRAMED_YAW - 6, places=3)  # 12 pixels at half a degree each
            self.assertAlmostEqual(c[3], FRAMED_PITCH, places=3)
            about_the_cube(c)

        def turned_down(c):
            self.assertAlmostEqual(c[3], FRAMED_PITCH - 10, places=3)
            self.assertAlmostEqual(c[4], FRAMED_YAW, places=3)
            self.assertGreater(c[1], FRAMED_POSITION[1])  # higher, looking down on it more
            about_the_cube(c)

        def panned(c):
            self.assertAlmostEqual(c[3], FRAMED_PITCH, places=3)
            self.assertAlmostEqual(c[4], FRAMED_YAW, places=3)
            moved = [a - b for a, b in zip(c[:3], FRAMED_POSITION)]
            forward, right, up = axes(FRAMED_PITCH, FRAMED_YAW)
            self.assertLess(dot(moved, right), -0.05)  # the view went left and up: the cube right and down
            self.assertGreater(dot(moved, up), 0.05)
            self.assertAlmostEqual(dot(moved, forward), 0.0, places=3)

        def zoomed(c):
            self.assertEqual(c[3:], [FRAMED_PITCH, FRAMED_YAW])
            about_the_cube(c, FRAMED_DISTANCE * 0.9 ** 3)

        cases = [
            ("left drag right", lambda v: v.drag(1, 12, 0), turned_right),
            ("left drag down", lambda v: v.drag(1, 0, 20), turned_down),
            ("right drag", lambda v: v.drag(3, 30, 30), panned),
            ("shift+left drag", lambda v: v.drag(1, 30, 30, shift=True), panned),
            ("three wheel steps", lambda v: v.wheel(3), zoomed),
        ]
        with XSession() as x:
            for name, drive, check in cases:
                with self.subTest(name):
                    v = Viewer(self, x)
                    drive(v)
                    check(v.finish())

    def test_f_frames_the_model_again_and_home_goes_back_to_the_start_view(self):
        with XSession() as x:
            v = Viewer(self, x, "--camera", "4,1,6,-5,20")
            v.drag(1, 40, -10)
            v.wheel(2)
            v.key("f")
            framed = v.finish()
            v = Viewer(self, x, "--camera", "4,1,6,-5,20")
            v.drag(1, 40, -10)
            v.key("f")
            v.drag(3, 10, 10)
            v.key("Home")
            home = v.finish()
        for got, want in zip(framed, [*FRAMED_POSITION, FRAMED_PITCH, FRAMED_YAW]):
            self.assertAlmostEqual(got, want, places=3)
        for got, want in zip(home, [4.0, 1.0, 6.0, -5.0, 20.0]):
            self.assertAlmostEqual(got, want, places=3)

    def test_the_hall_keeps_its_mouse_look_and_a_drag_turns_it_as_motion_does(self):
        with XSession() as x:
            v = Viewer(self, x, model=None)
            v.drag(1, -40, 0)
            x_, y, z, pitch, yaw = v.finish()
        self.assertEqual((x_, y, z), (0.0, 2.0, 0.0))
        self.assertGreater(yaw, 0.0)  # turned left by the pointer's travel, not orbited


class KeysTest(unittest.TestCase):
    def test_switches_show_in_the_picture(self):
        def edge(p):
            return p[0] > 200 and p[1] > 160 and p[2] < 120

        def white(p):
            return min(p) > 200

        def grey(p):
            return all(100 <= c <= 130 for c in p) and max(p) - min(p) < 6

        def red(p):
            return p[0] > 200 and p[1] < 90 and p[2] < 90

        key_list = (8, 8, 300, 250)
        # (key, what its pixels look like, where to count them, at least how many after, none before)
        cases = [
            ("w", edge, (0, 0, 640, 480), 600),
            ("h", white, key_list, 200),
            ("g", grey, (0, 240, 640, 480), 100),
            ("x", red, (320, 0, 640, 480), 20),
        ]
        with XSession() as x:
            v = Viewer(self, x)
            before = v.shot(1)
            number = 1
            for key, looks, box, least in cases:
                with self.subTest(key):
                    self.assertEqual(count(before, looks, box), 0)
                    v.key(key)
                    number += 1
                    after = v.shot(number)
                    self.assertGreaterEqual(count(after, looks, box), least)
                    v.key(key)
                    number += 1
                    self.assertEqual(count(v.shot(number), looks, box), 0)
            r, g, b = before[240][330]  # the texture's one colour, (40, 200, 90), under the headlight
            self.assertTrue(g > 150 and g > 2 * r and g > 2 * b, before[240][330])
            v.key("t")
            untextured = v.shot(number + 1)
            v.key("t", "l")
            unlit = v.shot(number + 2)
            v.finish()
        self.assertTrue(white(untextured[240][330]))
        self.assertEqual(unlit[240][330], (40, 200, 90))  # the texture as it is, with the headlight off
        self.assertNotEqual(before[240][330], unlit[240][330])

    def test_f12_numbers_its_pictures_and_names_them_on_the_console_in_the_hall_too(self):
        with XSession() as x:
            v = Viewer(self, x, model=None)
            open(os.path.join(v.folder, "halvane-0001.png"), "w").close()  # taken: the next number is used
            v.key("F12")
            v.key("F12")
            v.x.wait_until(lambda: os.path.exists(os.path.join(v.folder, "halvane-0003.png")), "the second picture")
            v.finish()
        self.assertEqual(os.path.getsize(os.path.join(v.folder, "halvane-0001.png")), 0)
        for name in ("halvane-0002.png", "halvane-0003.png"):
            self.assertEqual(len(read_pixels(os.path.join(v.folder, name))), 480)
            self.assertIn(f"Screenshot saved to {name}", v.console)


if __name__ == "__main__":
    unittest.main()
