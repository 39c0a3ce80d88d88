"""End-to-end tests of HalvaneTest in a real X session with real input."""

import os
import re
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from png import png_size, read_pixels  # noqa: E402
from xsession import XSession, remove_dir, scratch_dir, send_close_request, wait_for_exit  # noqa: E402

PROGRAM = os.environ.get("HALVANE_BIN", "HalvaneTest")
SOURCE = os.environ.get("HALVANE_SOURCE", os.getcwd())
BENCH_LINE = re.compile(r"^frames (\d+) seconds [\d.]+ fps [\d.]+ median_ms [\d.]+ p99_ms [\d.]+$", re.M)






class Program:
    """HalvaneTest started in an X session from the repository root."""

    def __init__(self, session, *args):
        self.session = session
        self.process = subprocess.Popen([PROGRAM, *args], cwd=SOURCE, env=session.env(),
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def finish(self, timeout=30):
        out, err = wait_for_exit(self.process, timeout)
        return self.process.returncode, out, err

    def frames(self, out):
        match = BENCH_LINE.search(out)
        assert match, f"no --bench line in {out!r}"
        return int(match.group(1))


class BatchRunTest(unittest.TestCase):
    def test_windowed_batch_run_writes_the_last_frame_and_the_bench_line(self):
        folder = scratch_dir()
        try:
            shot = os.path.join(folder, "out.png")
            with XSession() as x:
                p = Program(x, "--mode", "640x480", "--windowed", "--frames", "120", "--screenshot", shot, "--bench")
                code, out, err = p.finish()
            self.assertEqual(code, 0, err)
            self.assertEqual(p.frames(out), 120)
            self.assertEqual(png_size(shot), (640, 480))
        finally:
            remove_dir(folder)

    def test_full_screen_run_on_a_16_bit_display_takes_the_listed_mode(self):
        with XSession("640x480x16") as x:
            p = Program(x, "--mode", "640x480", "--frames", "30", "--bench")
            code, out, err = p.finish()
        self.assertEqual(code, 0, err)
        self.assertEqual(p.frames(out), 30)

    def test_bad_command_line_is_refused(self):
        result = subprocess.run([PROGRAM, "--mode", "123x45"], capture_output=True, text=True)
        self.assertEqual(result.returncode, 2)
        self.assertIn("unknown mode", result.stderr)

    def test_no_display_is_a_clear_error(self):
        env = dict(os.environ, DISPLAY=":1999")
        env.pop("SDL_VIDEODRIVER", None)
        env.pop("WAYLAND_DISPLAY", None)
        result = subprocess.run([PROGRAM, "--mode", "640x480", "--frames", "5"], cwd=SOURCE, env=env,
                                capture_output=True, text=True, timeout=30)
        self.assertEqual(result.returncode, 1)
        self.assertIn("Could not open the display", result.stderr)


CAMERA_LINE = re.compile(r"^camera (\S+) (\S+) (\S+) pitch (\S+) yaw (\S+)$", re.M)


def camera(out):
    match = CAMERA_LINE.search(out)
    assert match, f"no camera line in {out!r}"
    return [float(v) for v in match.groups()]


class InputTest(unittest.TestCase):
    def run_with_input(self, drive, *flags):
        with XSession() as x:
            p = Program(x, "--mode", "640x480", "--windowed", "--bench", "--report-camera", *flags)
            x.wait_for_main_window()
            drive(x)
            x.wait_for_frame()
            x.key("Escape")
            code, out, err = p.finish()
        self.assertEqual(code, 0, err)
        self.assertGreater(p.frames(out), 0)
        return camera(out)

    def test_where_the_pointer_is_at_start_up_turns_no_view(self):
        for corner in [(0, 0), (1023, 767)]:
            with self.subTest(corner=corner), XSession() as x:
                x.xdotool("mousemove", str(corner[0]), str(corner[1]))
                p = Program(x, "--mode", "640x480", "--windowed", "--frames", "5", "--report-camera")
                code, out, err = p.finish()
                self.assertEqual(code, 0, err)
                self.assertEqual(camera(out), [0.0, 2.0, 0.0, 0.0, 0.0])

    def test_still_mouse_turns_nothing_and_the_camera_starts_at_eye_height(self):
        x, y, z, pitch, yaw = self.run_with_input(lambda x: None)
        self.assertEqual((x, y, z, pitch, yaw), (0.0, 2.0, 0.0, 0.0, 0.0))

    # A held key moves the camera on each frame drawn while it is down; how many frames that is depends on
    # the machine's speed, so only the direction is checked.
    def test_up_arrow_moves_forward_down_the_negative_z_axis(self):
        x, y, z, pitch, yaw = self.run_with_input(lambda x: x.hold("Up", 10))
        self.assertLess(z, 0.0)
        self.assertAlmostEqual(x, 0.0, places=3)
        self.assertEqual(y, 2.0)

    def test_left_and_right_arrows_strafe(self):
        left = self.run_with_input(lambda x: x.hold("Left", 10))
        self.assertLess(left[0], 0.0)
        right = self.run_with_input(lambda x: x.hold("Right", 10))
        self.assertGreater(right[0], 0.0)

    def test_mouse_motion_turns_the_camera(self):
        def drive(x):
            # Each move is taken by a frame before the next: one arriving between a frame's reading of the
            # pointer and its putting it back would be lost.
            centre = x.window_centre(x.window)
            x.move_mouse_relative(-50, 0)  # left raises the yaw
            x.wait_for_mouse_at(centre)
            x.move_mouse_relative(0, -20)  # up raises the pitch
        x, y, z, pitch, yaw = self.run_with_input(drive)
        self.assertAlmostEqual(yaw, 2.5, places=3)
        self.assertAlmostEqual(pitch, 1.0, places=3)
        self.assertEqual((x, y, z), (0.0, 2.0, 0.0))


COVER_SCREEN = """
import ctypes, sys, time
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + [ctypes.c_uint] * 3 + [
    ctypes.c_ulong] * 2
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
display = x.XOpenDisplay(None)
window = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), 0, 0, 4096, 4096, 0, 0, 0xFF00FF)
x.XMapWindow(display, window)
x.XSync(display, 0)
x.XSetInputFocus(display, window, 1, 0)
x.XSync(display, 0)
print("covered", flush=True)
sys.stdin.readline()
"""


class ExposeTest(unittest.TestCase):
    def test_a_window_uncovered_while_another_has_the_focus_is_drawn_again(self):
        """Another client's magenta window covers the screen and takes the focus, so that the frame loop waits;
        once it goes, the program's window shows its frame again, not what covered it."""
        with XSession() as x:
            p = Program(x, "--mode", "640x480", "--windowed", "--bench")
            window = x.wait_for_main_window("^[0-9]+$")
            out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=x.env(),
                                 capture_output=True, text=True).stdout
            geometry = dict(line.split("=") for line in out.split())
            cover = subprocess.Popen([sys.executable, "-c", COVER_SCREEN], env=x.env(), stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, text=True)
            self.assertEqual(cover.stdout.readline().strip(), "covered")

            def pointer_stays():  # no frame puts it back at the window's centre
                x.xdotool("mousemove", "5", "5")
                time.sleep(0.1)
                return x.mouse_location() == (5, 5)

            x.wait_until(pointer_stays, "the frame loop to wait while another window has the focus")
            cover.communicate("\n", timeout=10)  # the cover goes away

            def window_pixels():
                return subprocess.run(["import", "-window", "root", "-crop",
                                       f"640x480+{geometry['X']}+{geometry['Y']}", "-depth", "8", "rgb:-"],
                                      env=x.env(), capture_output=True).stdout

            def shows_its_frame():
                pixels = window_pixels()
                magenta = sum(1 for i in range(0, len(pixels), 3)
                              if pixels[i] > 200 and pixels[i + 1] < 60 and pixels[i + 2] > 200)
                return len(pixels) == 640 * 480 * 3 and magenta == 0 and sum(pixels) / len(pixels) > 20

            x.wait_until(shows_its_frame, "the uncovered window to show its frame instead of the cover's pixels")
            # The focus follows the pointer once the cover is gone: back over the window, it takes Escape.
            x.xdotool("mousemove", *map(str, x.window_centre(window)))
            x.key("Escape")
            code, _, err = p.finish()
        self.assertEqual(code, 0, err)


class CaptionTest(unittest.TestCase):
    def test_caption_shows_the_drawn_count_and_follows_the_view(self):
        with XSession() as x:
            p = Program(x, "--mode", "640x480", "--windowed")
            window = x.wait_for_main_window("^[0-9]+$")
            ahead = int(x.window_name(window))
            centre = x.window_centre(window)
            # Turn round: 3600 pixels of mouse travel are 180 degrees. Each step waits for a frame to take
            # it (the pointer is put back at the centre), so that no travel is lost at the screen's edge.
            for _ in range(36):
                x.move_mouse_relative(-100, 0)
                x.wait_for_mouse_at(centre)
            x.wait_for_frame()  # one drawn from the last view
            behind = int(x.window_name(window))
            x.key("Escape")
            code, _, err = p.finish()
        self.assertEqual(code, 0, err)
        self.assertGreater(ahead, 15)
        self.assertLess(behind, ahead)
        self.assertGreater(behind, 0)


class StartupDialogTest(unittest.TestCase):
    def test_enter_confirms_and_escape_quits_after_frames(self):
        with XSession() as x:
            p = Program(x, "--bench")
            x.wait_for_window("Halvane startup")
            x.repeat_until(lambda: x.key("Return"), lambda: x.find_window("^[0-9]+$"), "the main window")
            x.wait_for_main_window("^[0-9]+$")
            x.key("Escape")
            code, out, err = p.finish()
        self.assertEqual(code, 0, err)
        self.assertGreater(p.frames(out), 0)

    def test_close_button_ends_without_a_frame_and_leaves_the_display_mode(self):
        with XSession() as x:
            before = subprocess.run(["xdotool", "getdisplaygeometry"], env=x.env(), capture_output=True,
                                    text=True).stdout
            p = Program(x, "--bench")
            x.wait_for_window("Halvane startup")
            # The dialog is centred; Close sits at (96, 128) in its 187 x 168 client area.
            x.repeat_until(lambda: x.click((1024 - 187) // 2 + 96 + 40, (768 - 168) // 2 + 128 + 16),
                           lambda: p.process.poll() is not None, "the dialog to close")
            code, out, err = p.finish()
            after = subprocess.run(["xdotool", "getdisplaygeometry"], env=x.env(), capture_output=True,
                                   text=True).stdout
        self.assertEqual(code, 0, err)
        self.assertEqual(p.frames(out), 0)
        self.assertEqual(before, after)

    def test_alt_c_presses_close(self):
        with XSession() as x:
            p = Program(x, "--bench")
            x.wait_for_window("Halvane startup")
            x.repeat_until(lambda: x.key("alt+c"), lambda: p.process.poll() is not None, "the dialog to close")
            code, out, err = p.finish()
        self.assertEqual(code, 0, err)
        self.assertEqual(p.frames(out), 0)

    def test_closing_the_dialog_window_starts_like_ok(self):
        with XSession() as x:
            p = Program(x, "--bench")
            window = x.wait_for_window("Halvane startup")
            send_close_request(x.display, window)
            x.wait_for_main_window("^[0-9]+$")
            x.key("Escape")
            code, out, err = p.finish()
        self.assertEqual(code, 0, err)
        self.assertGreater(p.frames(out), 0)


if __name__ == "__main__":
    unittest.main()
