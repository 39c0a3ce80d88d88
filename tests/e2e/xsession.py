"""A private X server (Xvfb) for end-to-end tests, with real input through
xdotool."""

import os
import select
import shutil
import subprocess
import tempfile
import time
import unittest


class XSession:
    def __init__(self, screen="1024x768x24", any_user=False):
        self.screen = screen
        self.any_user = any_user  # -ac: clients of other users (an unprivileged test run) may connect
        self.server = None
        self.display = None
        self.window = None  # the program's main window and its centre, once wait_for_main_window found it
        self.centre = None
        # The programs started here keep their console history in this folder, not in the user's.
        self.own_state_home = tempfile.mkdtemp(prefix="halvane-e2e-state-")
        self.state_home = self.own_state_home

    def __enter__(self):
        # Xvfb picks a free display itself and writes its number to the pipe once it listens: test modules
        # that start at the same time can then never end up on one server (looking for a free number and
        # taking it are two steps, and a second module could claim the first one's display in between).
        read_end, write_end = os.pipe()
        try:
            server = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen, "-nolisten", "tcp",
                 "-noreset", *(["-ac"] if self.any_user else [])],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write_end,))
            os.close(write_end)
            write_end = None
            number = b""
            deadline = time.time() + 30
            while not number.endswith(b"\n") and time.time() < deadline:
                ready, _, _ = select.select([read_end], [], [], 0.5)
                if ready:
                    chunk = os.read(read_end, 16)
                    if not chunk:
                        break
                    number += chunk
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        if not number.strip().isdigit() or server.poll() is not None:
            server.kill()
            server.wait()
            raise RuntimeError("could not start Xvfb")
        self.server, self.display = server, f":{number.strip().decode()}"
        self.wait_for_server()
        return self

    def wait_for_server(self):
        deadline = time.time() + 10
        while time.time() < deadline:
            if subprocess.run(["xdotool", "getmouselocation"], env=self.env(),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
                return
            time.sleep(0.05)
        raise RuntimeError("Xvfb did not answer")

    def __exit__(self, *exc):
        if self.server:
            self.server.terminate()
            self.server.wait(timeout=10)
            self.server = None
        shutil.rmtree(self.own_state_home, ignore_errors=True)

    def env(self, **extra):
        env = dict(os.environ)
        env.pop("SDL_VIDEODRIVER", None)
        env["DISPLAY"] = self.display
        env["XDG_STATE_HOME"] = self.state_home
        env.update(extra)
        return env

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env(), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def key(self, *keys):
        self.xdotool("key", "--delay", "40", *keys)

    def hold(self, key, frames):
        """Holds key down while the main window draws at least that many frames."""
        self.xdotool("keydown", key)
        for _ in range(frames):
            self.wait_for_frame()
        self.xdotool("keyup", key)

    def type(self, text):
        self.xdotool("type", "--delay", "30", text)

    def move_mouse_relative(self, dx, dy):
        self.xdotool("mousemove_relative", "--", str(dx), str(dy))

    def click(self, x, y):
        self.xdotool("mousemove", str(x), str(y))
        self.wait_until(lambda: self.mouse_location() == (x, y), f"the pointer at {(x, y)}")
        self.xdotool("click", "1")

    def mouse_location(self):
        out = subprocess.run(["xdotool", "getmouselocation"], env=self.env(), capture_output=True,
                             text=True).stdout
        fields = dict(f.split(":") for f in out.split())
        return int(fields["x"]), int(fields["y"])

    def wait_for_mouse_at(self, location, timeout=20):
        """Waits until the pointer is back at location (the program puts it there every frame)."""
        self.wait_until(lambda: self.mouse_location() == location, f"the pointer back at {location}", timeout)

    def wait_until(self, condition, what, timeout=20):
        """Polls condition until it holds; fails the test naming what was awaited."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if condition():
                return
            time.sleep(0.01)
        raise AssertionError(f"waited {timeout} s for {what}")

    def window_centre(self, window):
        """Where the program puts the pointer after each frame: its window's centre."""
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=self.env(),
                             capture_output=True, text=True).stdout
        fields = dict(line.split("=") for line in out.split())
        return int(fields["X"]) + int(fields["WIDTH"]) // 2, int(fields["Y"]) + int(fields["HEIGHT"]) // 2

    def repeat_until(self, action, condition, what, every=0.5, timeout=20):
        """Repeats action until condition holds: input that a window takes only once it is ready."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            action()
            step = time.time() + every
            while time.time() < step:
                if condition():
                    return
                time.sleep(0.01)
        raise AssertionError(f"waited {timeout} s for {what}")

    def nudge(self, dy):
        """Moves the pointer dy pixels down and waits for a frame to take it back to the main window's
        centre (turning the view dy * 0.05 degrees up)."""
        self.wait_for_mouse_at(self.centre)
        self.move_mouse_relative(0, dy)
        self.wait_for_mouse_at(self.centre)

    def wait_for_frame(self):
        """Returns once the program has handled every input sent before the call and drawn a frame after
        it; the view's pitch is as it was. The first nudge may be taken by a frame whose events were read
        before the earlier input arrived; the frame that takes the second one read them."""
        self.nudge(1)
        self.nudge(-1)

    def wait_for_main_window(self, name="^[0-9]+$|^Halvane$", timeout=20):
        """The main window once it draws frames and so takes the keys typed at it (its caption is the
        drawn count once a model is drawn). For the hall: the viewer of a model of one's own leaves the
        pointer alone, so wait_for_frame cannot see its frames."""
        self.window = self.wait_for_window(name, timeout)
        self.centre = self.window_centre(self.window)
        self.wait_for_frame()
        return self.window

    def wait_for_fade_in(self):
        """The console's text fades in by one of 127 steps in each frame drawn 5 ms or more after the
        previous one: 128 such frames leave it at full strength."""
        for step in range(128):
            time.sleep(0.005)
            self.nudge(1 if step % 2 == 0 else -1)

    def window_name(self, window):
        return subprocess.run(["xdotool", "getwindowname", window], env=self.env(),
                              capture_output=True, text=True).stdout.strip()

    def find_window(self, name):
        """The first mapped window whose name matches the pattern, or None."""
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], env=self.env(),
                                capture_output=True, text=True)
        return result.stdout.split()[0] if result.stdout.strip() else None

    def wait_for_window(self, name, timeout=20):
        found = []
        self.wait_until(lambda: found.append(self.find_window(name)) or found[-1], f"a window named {name!r}",
                        timeout)
        return found[-1]


def scratch_dir():
    path = tempfile.mkdtemp(prefix="halvane-e2e-")
    return path


def remove_dir(path):
    shutil.rmtree(path, ignore_errors=True)


class Scratch(unittest.TestCase):
    """A test with a scratch folder of its own, removed after it."""

    def setUp(self):
        self.folder = scratch_dir()
        self.addCleanup(remove_dir, self.folder)

    def path(self, name):
        return os.path.join(self.folder, name)


def send_close_request(display, window_id):
    """Asks a window to close as a window manager's close box does: a
    WM_DELETE_WINDOW client message."""
    import ctypes

    xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    xlib.XFlush.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]

    dpy = xlib.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError("cannot open display " + display)
    try:
        event = Event()
        event.client.type = 33  # ClientMessage
        event.client.window = int(window_id)
        event.client.message_type = xlib.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = xlib.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        xlib.XSendEvent(dpy, int(window_id), 0, 0, ctypes.byref(event))
        xlib.XFlush(dpy)
    finally:
        xlib.XCloseDisplay(dpy)


def wait_for_exit(process, timeout):
    """Standard output and error of a started HalvaneTest once it exits; one that does not exit in time is
    killed and fails the test with what it wrote to standard error."""
    try:
        return process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        _, err = process.communicate()
        raise AssertionError(f"HalvaneTest did not exit; stderr: {err}")
