"""End-to-end tests of the console and its commands, typed with real X key events."""

import os
import re
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from test_program import Program  # noqa: E402
from xsession import XSession, remove_dir, scratch_dir  # noqa: E402

DASHES = "-" * 76
BANNER = [DASHES, "**Halvane console 2.0**", "Halvane engine by the Halvane team", DASHES,
          "OpenGL init....OK", "Console Init....OK", "Font Init....OK", "Camera Init....OK", "Script Init....OK"]
DUMP_LINE = re.compile(r"^Console dump at \d{1,2}/\d{1,2}/\d{4} \d{1,2}:\d{2}:\d{2} [AP]M$")


class ConsoleSession:
    """HalvaneTest in a window with the console dropped down; its lines are read back at exit."""

    def __init__(self, test, *flags):
        self.test = test
        self.folder = scratch_dir()
        self.dump = os.path.join(self.folder, "console.txt")
        self.x = XSession().__enter__()
        self.program = Program(self.x, "--mode", "640x480", "--windowed", "--bench", "--dump-console", self.dump,
                               *flags)
        self.x.wait_for_main_window()
        self.x.key("Tab")

    def enter(self, text, wait=True):
        """Types a line and presses Enter; waits until it ran, unless it runs until stopped or closes the program."""
        self.x.type(text)
        self.x.key("Return")
        if wait:
            self.x.wait_for_frame()

    def finish(self, quit_key=True):
        try:
            if quit_key:
                self.x.key("Escape")
            code, out, err = self.program.finish()
            with open(self.dump, "rb") as f:
                data = f.read()
        finally:
            self.x.__exit__(None, None, None)
        self.test.assertEqual(code, 0, err)
        self.test.assertTrue(data.endswith(b"\r\n"))
        return data.decode("latin-1").split("\r\n")[:-1], out

    def close(self):
        remove_dir(self.folder)


class ConsoleTest(unittest.TestCase):
    def session(self, *flags):
        s = ConsoleSession(self, *flags)
        self.addCleanup(s.close)
        return s

    def test_banner_and_prompt_then_typed_text_after_the_prompt(self):
        s = self.session()
        s.x.type("hello there")
        lines, _ = s.finish()
        self.assertEqual(lines, BANNER + [">hello there"])

    def test_about_prints_the_first_four_banner_lines(self):
        s = self.session()
        s.enter("About;")
        lines, _ = s.finish()
        self.assertEqual(lines[9:], ["About;"] + BANNER[:4] + [">"])

    def test_syntax_error_prints_exactly_and_other_exceptions_with_their_prefix(self):
        s = self.session()
        s.enter("x := ;")
        s.enter("About(1);")
        s.enter("break;")  # leaves every call, so it is no script error
        lines, _ = s.finish()
        self.assertEqual(lines[9:12], ["x := ;", "Syntaxerror: Expression expected. ", "[Position 6]"])
        self.assertEqual(lines[12], "About(1);")
        self.assertTrue(lines[13].startswith("Runtimeerror: "), lines[13])
        self.assertEqual(lines[-3:], ["break;", "Exception : ", ">"])

    def test_condump_twice_writes_both_dump_lines_into_the_second_file(self):
        s = self.session()
        # Short names: the console's input line holds 39 characters.
        tag = os.path.basename(s.folder)[-6:]
        first, second = f"/tmp/hv{tag}a.txt", f"/tmp/hv{tag}b.txt"
        self.addCleanup(lambda: [os.remove(p) for p in (first, second) if os.path.exists(p)])
        s.enter(f"ConDump('{first}')")
        s.enter(f"ConDump('{second}')")
        lines, _ = s.finish()
        with open(second, "rb") as f:
            saved = f.read().decode("latin-1").split("\r\n")[:-1]
        dumps = [line for line in saved if DUMP_LINE.match(line)]
        self.assertEqual(len(dumps), 2, saved)
        self.assertTrue(DUMP_LINE.match(saved[-1]))
        with open(first, "rb") as f:
            self.assertTrue(DUMP_LINE.match(f.read().decode("latin-1").split("\r\n")[-2]))

    def test_condump_into_a_missing_folder_prints_the_message_and_loses_no_line(self):
        s = self.session()
        s.enter("ConDump('/nonexistent-folder/x.txt')")
        lines, _ = s.finish()
        text = "".join(lines[11:-1])
        self.assertIn("Cannot create file /nonexistent-folder/x.", text)
        self.assertEqual(lines[:9], BANNER)
        self.assertTrue(DUMP_LINE.match(lines[10]))

    def test_glrenderer_and_glextensions(self):
        s = self.session()
        s.enter("GLRenderer;")
        s.enter("GLExtensions;")
        lines, _ = s.finish()
        self.assertIn("llvmpipe", lines[10])
        numbered = [line for line in lines[12:-1]]
        self.assertTrue(numbered[0].startswith("1. GL_") and numbered[0].endswith(" "), numbered[0])
        for n, line in enumerate(numbered[1:], start=2):
            self.assertTrue(line.startswith(f"{n}.  GL_") or line.startswith(f"{n}.  WGL_"), line)

    def test_quit_closes_after_the_rest_of_the_line_ran(self):
        s = self.session()
        s.enter("Quit; About;", wait=False)
        lines, out = s.finish(quit_key=False)
        self.assertEqual(lines[9:], ["Quit; About;"] + BANNER[:4] + [">"])

    def test_escape_stops_an_endless_loop_and_the_program_exits(self):
        for loop in ["WHILE TRUE DO ;", "i := 0; WHILE i >= 0 DO i := 1"]:
            with self.subTest(loop=loop):
                s = self.session()
                s.enter(loop, wait=False)
                lines, _ = s.finish()
                self.assertIn("Script stopped.", " ".join(lines[10:]))

    def test_endless_output_runs_in_bounded_memory_and_the_dump_says_what_was_dropped(self):
        def resident_bytes(pid):
            with open(f"/proc/{pid}/status") as f:
                return next(int(line.split()[1]) * 1024 for line in f if line.startswith("VmRSS:"))

        s = self.session()
        s.enter("WHILE TRUE DO About;", wait=False)
        time.sleep(3)  # by far enough to fill the console's 100,000 lines
        early = resident_bytes(s.program.process.pid)
        time.sleep(2)
        late = resident_bytes(s.program.process.pid)
        lines, _ = s.finish()
        if "ASAN_OPTIONS" not in os.environ:  # AddressSanitizer holds freed memory back for a while
            self.assertLess(late - early, 64 << 20, "the console kept growing")
        self.assertLessEqual(len(lines), 100000)
        self.assertRegex(lines[0], r"^\([0-9]+ earlier lines dropped\)$")
        self.assertIn("Script stopped.", " ".join(lines[-4:]))

    def test_tab_hides_the_console_again_and_typing_then_changes_nothing(self):
        s = self.session()
        s.x.key("Tab")
        s.enter("About;")
        lines, _ = s.finish()
        self.assertEqual(lines, BANNER + [">"])

    def test_control_characters_and_long_lines_are_cut_at_the_limit(self):
        s = self.session()
        s.x.type("x" * 80)
        s.x.key("ctrl+a", "ctrl+z")
        lines, _ = s.finish()
        self.assertEqual(len(lines[-1]), 39)


if __name__ == "__main__":
    unittest.main()
