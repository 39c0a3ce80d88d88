"""End-to-end tests of the console's scrollback, history and paste, with real X input and the
X clipboard (xclip)."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from png import read_png  # noqa: E402
from test_program import Program, camera  # noqa: E402
from xsession import XSession, remove_dir, scratch_dir  # noqa: E402

ROW = 32  # pixels of one console row at 640 x 480




class KeysSession:
    """HalvaneTest in a window, the console dropped down, its history in state_home."""

    def __init__(self, test, state_home, *flags):
        self.test = test
        self.folder = scratch_dir()
        test.addCleanup(remove_dir, self.folder)
        self.dump = os.path.join(self.folder, "console.txt")
        self.x = XSession().__enter__()
        test.addCleanup(self.x.__exit__, None, None, None)
        self.x.state_home = state_home
        self.program = Program(self.x, "--mode", "640x480", "--windowed", "--report-camera", "--dump-console",
                               self.dump, *flags)
        self.x.wait_for_main_window()
        self.x.key("Tab")

    def finish(self):
        self.x.key("Escape")
        code, out, err = self.program.finish()
        self.test.assertEqual(code, 0, err)
        with open(self.dump, "rb") as f:
            lines = f.read().decode("latin-1").split("\r\n")[:-1]
        return lines, out, err

    def put_on_selection(self, selection, text):
        # xclip stays behind as the selection's owner until the X server ends.
        subprocess.run(["xclip", "-selection", selection], input=text.encode(), env=self.x.env(), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class ConsoleKeysTest(unittest.TestCase):
    def setUp(self):
        self.state = scratch_dir()
        self.addCleanup(remove_dir, self.state)

    def session(self, *flags, state_home=None):
        return KeysSession(self, state_home or self.state, *flags)

    @staticmethod
    def exec_lines(count):
        # Comments of different lengths: entered lines that print nothing.
        return [arg for j in range(count) for arg in ("--exec", "{" + "M" * (j % 17) + "}")]

    def screenshot_after(self, count, drive):
        shot = os.path.join(self.state, f"shot{count}.png")
        s = self.session("--screenshot", shot, *self.exec_lines(count))
        s.x.wait_for_fade_in()
        drive(s.x)
        s.x.wait_for_frame()
        lines, _, _ = s.finish()
        self.assertEqual(len(lines), 9 + count + 1)
        return read_png(shot)[2]

    def test_page_up_and_the_wheel_show_the_earlier_lines_over_a_marker(self):
        # 40 lines written: one page back (two PageUps, one wheel step towards the user) rows 0 to 8
        # show the lines that a console holding only the first 31 of them shows at its bottom.
        def scroll(x):
            x.key("Prior", "Prior")
            x.xdotool("click", "5")

        back = self.screenshot_after(40, scroll)
        bottom = self.screenshot_after(31, lambda x: None)
        self.assertEqual(back[:9 * ROW], bottom[:9 * ROW], "rows 0 to 8 differ")
        self.assertNotEqual(back[9 * ROW:10 * ROW], bottom[9 * ROW:10 * ROW], "the marker in place of the prompt")
        unscrolled = self.screenshot_after(40, lambda x: None)
        self.assertNotEqual(back[:9 * ROW], unscrolled[:9 * ROW])

    def test_history_is_kept_between_runs_and_ctrl_up_leaves_the_camera_alone(self):
        # Only what the user types goes into the history, never the run's --exec lines.
        s = self.session("--exec", "GLRenderer;")
        for line in ("About;", "x := 'a\\b'"):
            s.x.type(line)
            s.x.key("Return")
        s.finish()
        with open(os.path.join(self.state, "halvane", "console_history"), "rb") as f:
            self.assertEqual(f.read(), b"About;\nx := 'a\\\\b'\n")

        s = self.session()
        s.x.xdotool("keydown", "ctrl+Up")
        for _ in range(20):  # held: key repeat and many frames
            s.x.wait_for_frame()
        # Up goes first: with Ctrl let go first, a repeat of the still-held Up is a plain Up, which moves.
        s.x.xdotool("keyup", "Up")
        s.x.xdotool("keyup", "ctrl")
        s.x.key("ctrl+Up", "ctrl+Up", "ctrl+Down")
        lines, out, _ = s.finish()
        self.assertEqual(lines[-1], ">x := 'a\\b'")
        self.assertEqual(camera(out), [0.0, 2.0, 0.0, 0.0, 0.0])

    def test_unwritable_state_folder_costs_one_line_on_standard_error(self):
        blocker = os.path.join(self.state, "file")
        with open(blocker, "w") as f:
            f.write("x")
        s = self.session("--exec", "About;", "--exec", "GLRenderer;", state_home=blocker)
        s.x.type("x := 1")
        s.x.key("Return")
        lines, _, err = s.finish()
        self.assertEqual(err.splitlines(),
                         [f"Could not save the console history to {blocker}/halvane/console_history: Not a directory"])
        self.assertEqual(lines[9:11], ["About;", "-" * 76])
        self.assertEqual(lines[-2:], ["x := 1", ">"])

    def test_ctrl_space_completes_a_command_and_lists_several(self):
        s = self.session()
        s.x.type("GLRen")
        s.x.key("ctrl+space")
        s.x.key("Return")
        s.x.type("x := Camera")
        s.x.key("ctrl+space")
        lines, _, _ = s.finish()
        self.assertEqual(lines[9], "GLRenderer")
        self.assertIn("llvmpipe", lines[10])
        self.assertEqual(lines[-1], ">x := Camera")
        # The listing, wrapped at the console's width.
        self.assertEqual("".join(lines[11:-1]), "Camera  CameraPitch  CameraX  CameraY  CameraYaw  CameraZ")

    def test_shift_insert_and_the_middle_button_paste_up_to_the_line_break(self):
        s = self.session()
        s.put_on_selection("clipboard", "About;\nQuit;")
        s.x.key("shift+Insert")
        s.put_on_selection("primary", "x := 2" + "y" * 40)
        s.x.xdotool("click", "2")
        lines, _, _ = s.finish()
        self.assertEqual(lines[-1], (">About;x := 2" + "y" * 40)[:39])
        self.assertEqual(len(lines), 10, "nothing was entered")


if __name__ == "__main__":
    unittest.main()
