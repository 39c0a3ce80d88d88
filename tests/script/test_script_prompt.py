"""halvane-script at a terminal: a prompt whose lines are edited, recalled from a history kept between runs and
run one by one as the console runs them, except that variables keep their values from line to line. The tool runs on a pseudo-terminal, typed at as a user types; the test skips (exit
status 77) where no pseudo-terminal can be had."""
import os
import select
import sys
import tempfile
import termios
import time
import unittest

TOOL = os.environ.get("HALVANE_SCRIPT_TOOL", "")
SKIP = 77
PROMPT = b"> "
UP = b"\x1b[A"


class Session:
    """The tool on a fresh pseudo-terminal, with a home of its own so no user's editline settings or history
    apply; `state`, when given, is the state folder it keeps its history in."""

    def __init__(self, state=None):
        import pty

        self.home = tempfile.TemporaryDirectory()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ.update(TERM="xterm", HOME=self.home.name, LC_ALL="C.UTF-8")
            os.environ["XDG_STATE_HOME"] = state or os.path.join(self.home.name, "state")
            os.execv(TOOL, [TOOL])
        self.seen = b""

    def expect(self, text, timeout=30.0):
        """Reads until `text` has come after what earlier calls consumed; returns what came before it."""
        deadline = time.monotonic() + timeout
        while text not in self.seen:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError(f"{text!r} did not come; the terminal showed {self.seen!r}")
            ready, _, _ = select.select([self.fd], [], [], left)
            if ready:
                try:
                    data = os.read(self.fd, 4096)
                except OSError:  # the tool has gone and the terminal with it
                    data = b""
                if not data:
                    raise AssertionError(f"the tool ended before {text!r}; the terminal showed {self.seen!r}")
                self.seen += data
        before, _, self.seen = self.seen.partition(text)
        return before

    def expect_prompt(self, text=PROMPT, timeout=30.0):
        """Expects `text`, which ends with the prompt, then waits for the line editor to take the terminal, as
        a user sees it ready. The editor shows its prompt a moment before it leaves the terminal's line mode,
        and a key typed in that moment is the line mode's: Ctrl+D there ends no line editing."""
        before = self.expect(text, timeout)
        deadline = time.monotonic() + timeout
        while termios.tcgetattr(self.fd)[3] & termios.ICANON:
            if time.monotonic() > deadline:
                raise AssertionError(f"the line editor did not take the terminal; it showed {self.seen!r}")
            time.sleep(0.005)
        return before

    def type(self, keys):
        os.write(self.fd, keys)

    def run(self, keys, output):
        """Types keys and Enter, and waits for the output on the lines after the typed one, then the prompt."""
        self.type(keys + b"\r")
        self.expect_prompt(b"\r\n" + output.replace(b"\n", b"\r\n") + PROMPT)

    def end(self):
        """Ctrl+D on an empty line; the exit status. A tool that does not end is killed and the test fails."""
        self.type(b"\x04")
        deadline = time.monotonic() + 30.0
        pid, status = os.waitpid(self.pid, os.WNOHANG)
        while pid == 0 and time.monotonic() < deadline:
            if select.select([self.fd], [], [], 0.05)[0]:
                try:
                    self.seen += os.read(self.fd, 4096)
                except OSError:
                    pass
            pid, status = os.waitpid(self.pid, os.WNOHANG)
        if pid == 0:
            os.kill(self.pid, 9)
            os.waitpid(self.pid, 0)
        os.close(self.fd)
        self.home.cleanup()
        if pid == 0:
            raise AssertionError(f"Ctrl+D did not end the tool; the terminal showed {self.seen!r}")
        return os.waitstatus_to_exitcode(status)


class PromptTest(unittest.TestCase):
    def setUp(self):
        self.session = Session()
        self.session.expect_prompt()

    def test_lines_run_one_by_one_and_keep_their_variables(self):
        s = self.session
        s.run(b"x := 6 * 7; Print(x)", b"42\n")
        # Each line is a text of its own, as on the console, but what earlier lines assigned is still there.
        s.run(b"Print(x); y := 'a'", b"42\n")
        s.run(b"y := y + 'b'; SetArray(a, INTEGER, 2); a[1] := x; z := 0; z := 1 div z",
              b"Runtimeerror: Division by zero [Position 66]\n")
        s.run(b"Print(y, a[1], Type(a))", b"ab42100\n")  # also what a line assigned before it failed
        # A variable keeps the type of its first value, as in one script.
        s.run(b"x := 'text'", b"Runtimeerror: Variable X expects type INTEGER instead of type STRING. [Position 1]\n")
        s.run(b"Print(w)", b"Runtimeerror: Variable W is not defined. [Position 7]\n")
        s.run(b"Print(", b"Syntaxerror: Expression expected. [Position 6]\n")
        self.assertEqual(s.end(), 1)  # a line failed

    def test_lines_are_edited_and_recalled(self):
        s = self.session
        s.run(b"Print(9\x7f8)", b"8\n")  # Backspace
        # Ctrl+A to the start, Ctrl+F twice, then insert: "Prnt" becomes "Print".
        s.run(b"Prnt('edited')\x01\x06\x06i", b"edited\n")
        s.run(UP, b"edited\n")
        s.run(UP + UP, b"8\n")  # a line run again stays one entry of the history
        # A character of two bytes in the terminal's UTF-8 is two bytes of the line, typed and recalled.
        s.run("Print('é', length('é'))".encode(), "é2\n".encode())
        s.run(UP, "é2\n".encode())
        self.assertEqual(s.end(), 0)

    def test_history_is_kept_between_runs(self):
        self.assertEqual(self.session.end(), 0)
        with tempfile.TemporaryDirectory() as state:
            first = Session(state)
            first.expect_prompt()
            first.run(b"Print('one')", b"one\n")
            first.run(b"Print('two')", b"two\n")
            first.run(b"Print('two')", b"two\n")  # a repeat is one entry
            self.assertEqual(first.end(), 0)
            with open(os.path.join(state, "halvane", "script_history"), "rb") as f:
                self.assertEqual(f.read(), b"Print('one')\nPrint('two')\n")
            second = Session(state)
            second.expect_prompt()
            second.run(UP + UP, b"one\n")
            second.run(UP + UP, b"two\n")  # the line just run is the latest now
            self.assertEqual(second.end(), 0)
            with open(os.path.join(state, "halvane", "script_history"), "rb") as f:
                self.assertEqual(f.read(), b"Print('one')\nPrint('two')\nPrint('one')\nPrint('two')\n")

    def test_a_history_that_cannot_be_saved_costs_one_line(self):
        self.assertEqual(self.session.end(), 0)
        with tempfile.TemporaryDirectory() as state:
            blocker = os.path.join(state, "halvane")
            open(blocker, "wb").close()
            s = Session(state)
            s.expect_prompt()
            s.type(b"Print(1)\r")
            s.expect_prompt(f"Could not save the script history to {blocker}/script_history: Not a directory\r\n"
                            .encode() + b"1\r\n" + PROMPT)
            s.run(b"Print(2)", b"2\n")  # said once; the line still runs and is recalled
            s.run(UP + UP, b"1\n")
            self.assertEqual(s.end(), 0)

    def test_ctrl_c_stops_a_script_or_drops_a_typed_line(self):
        s = self.session
        s.type(b"WHILE true DO x := 1\r")
        s.expect(b"\r\n")
        time.sleep(0.3)
        s.type(b"\x03")
        self.assertIn(b"Runtimeerror: Script stopped. [Position ", s.expect_prompt())
        s.type(b"never run")
        s.expect(b"never run")
        s.type(b"\x03")
        s.expect_prompt()
        s.run(b"Print('still here')", b"still here\n")
        self.assertEqual(s.end(), 1)

    def test_ctrl_c_right_after_keys_drops_them_wherever_it_lands(self):
        # Ctrl+C empties the terminal's input and comes as a signal, at any point of reading and showing the
        # keys before it; each time the prompt must come back at once with nothing run.
        s = self.session
        for attempt in range(120):
            s.type(b"xy")
            spin_until = time.perf_counter() + (attempt % 40) * 20e-6
            while time.perf_counter() < spin_until:
                pass
            s.type(b"\x03")
            self.assertNotIn(b"error", s.expect_prompt(b"\r\n" + PROMPT, timeout=10.0))
        s.run(b"Print('after')", b"after\n")
        self.assertEqual(s.end(), 0)


if __name__ == "__main__":
    if not TOOL:
        sys.exit("HALVANE_SCRIPT_TOOL names the tool to test")
    try:
        os.close(os.openpty()[0])
    except OSError as e:
        print(f"skipped: no pseudo-terminal ({e})")
        sys.exit(SKIP)
    unittest.main()
