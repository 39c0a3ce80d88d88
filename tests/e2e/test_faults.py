"""Faults of the environment: missing or corrupt data files and the X server going away. Each gives its
message and an orderly exit, never a crash, a hang or an endless stream of message boxes."""

import os
import resource
import shutil
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from test_program import PROGRAM, SOURCE  # noqa: E402
from xsession import XSession, remove_dir, scratch_dir  # noqa: E402


def run_in(folder, x, *flags, timeout=60):
    result = subprocess.run([PROGRAM, "--mode", "640x480", "--windowed", *flags], cwd=folder, env=x.env(),
                            capture_output=True, text=True, timeout=timeout)
    return result.returncode, result.stdout, result.stderr


class DataFaultTest(unittest.TestCase):
    def setUp(self):
        self.folder = scratch_dir()
        self.addCleanup(remove_dir, self.folder)

    def copy_data(self):
        shutil.copytree(os.path.join(SOURCE, "Data"), os.path.join(self.folder, "Data"))

    def test_missing_data_folder_reports_the_font_and_exits(self):
        with XSession() as x:
            code, _, err = run_in(self.folder, x, "--frames", "10")
        self.assertEqual(code, 1)
        self.assertIn("Could not load font texture", err)

    def test_corrupt_font_reports_and_exits(self):
        self.copy_data()
        with open(os.path.join(self.folder, "Data", "UI", "font.TGA"), "r+b") as f:
            f.write(b"\x01\x01\x09")
        with XSession() as x:
            code, _, err = run_in(self.folder, x, "--frames", "10")
        self.assertEqual(code, 1)
        self.assertIn("Could not load font texture", err)

    def test_missing_and_corrupt_textures_each_report_once_and_the_program_runs(self):
        self.copy_data()
        textures = os.path.join(self.folder, "Data", "Textures")
        os.remove(os.path.join(textures, "stonewall.bmp"))
        with open(os.path.join(textures, "marble.jpg"), "wb") as f:
            f.write(b"\xff\xd8\xff\xe0 not a picture")
        os.remove(os.path.join(textures, "particle.JPG"))
        with XSession() as x:
            code, out, err = run_in(self.folder, x, "--frames", "30", "--bench")
        self.assertEqual(code, 0, err)
        self.assertIn("frames 30", out)
        self.assertEqual(err.count("Could not load texture Data\\Textures\\stonewall.bmp"), 1, err)
        self.assertEqual(err.count("Could not load texture Data\\Textures\\marble.jpg"), 1, err)
        self.assertIn('Couldn\'t load JPG - "Data\\Textures\\particle.JPG"', err)
        self.assertIn("Could not load particle texture Data\\Textures\\particle.JPG", err)
        self.assertLess(len(err.splitlines()), 12, err)

    def test_console_background_too_large_for_the_memory_limit_does_not_stop_the_program(self):
        if "ASAN_OPTIONS" in os.environ:
            self.skipTest("an address-space limit leaves AddressSanitizer no room for its shadow memory")
        self.copy_data()
        # The background's header claims 65500 x 16000 pixels (4.2 GB decoded); padded to 1 MB the file
        # passes the decoder's pixels-per-byte rule, so only memory stops it.
        path = os.path.join(self.folder, "Data", "UI", "conback.JPG")
        with open(path, "rb") as f:
            data = bytearray(f.read())
        i = 2
        while data[i + 1] not in (0xC0, 0xC1, 0xC2):
            i += 2 + int.from_bytes(data[i + 2:i + 4], "big")
        data[i + 5:i + 9] = (16000).to_bytes(2, "big") + (65500).to_bytes(2, "big")
        data += bytes((1 << 20) - len(data))
        with open(path, "wb") as f:
            f.write(data)

        def limit_memory():
            resource.setrlimit(resource.RLIMIT_AS, (1536 << 20, 1536 << 20))

        with XSession() as x:
            result = subprocess.run([PROGRAM, "--mode", "640x480", "--windowed", "--frames", "10", "--bench"],
                                    cwd=self.folder, env=x.env(), capture_output=True, text=True, timeout=60,
                                    preexec_fn=limit_memory)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("frames 10", result.stdout)
        self.assertIn("Could not load console background Data\\UI\\conback.JPG", result.stderr)

    def test_corrupt_model_draws_nothing_of_it_and_runs(self):
        self.copy_data()
        with open(os.path.join(self.folder, "Data", "Models", "pillars2.ASE"), "r+b") as f:
            f.seek(50000)
            f.write(b"}}}}*MESH_FACE -3: A: 999999999")
        with XSession() as x:
            code, out, err = run_in(self.folder, x, "--frames", "30", "--bench")
        self.assertEqual(code, 0, err)
        self.assertIn("frames 30", out)


class DisplayFaultTest(unittest.TestCase):
    def test_no_gl_driver_is_a_clear_error_without_a_frame(self):
        with XSession() as x:
            result = subprocess.run([PROGRAM, "--mode", "640x480", "--windowed", "--frames", "5", "--bench"],
                                    cwd=SOURCE, env=x.env(LIBGL_DRIVERS_PATH="/nonexistent-gl-drivers"),
                                    capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("Could not create an OpenGL rendering context", result.stderr)
        self.assertNotRegex(result.stdout, r"frames [1-9]")

    def test_x_server_going_away_ends_the_program(self):
        x = XSession().__enter__()
        try:
            p = subprocess.Popen([PROGRAM, "--mode", "640x480", "--windowed", "--batch"], cwd=SOURCE,
                                 env=x.env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            x.wait_for_window("^[0-9]+$")
            time.sleep(0.5)
        finally:
            x.server.send_signal(signal.SIGKILL)
            x.server.wait()
            x.server = None
        try:
            _, err = p.communicate(timeout=30)
        except subprocess.TimeoutExpired:
            p.kill()
            raise AssertionError("HalvaneTest went on without its X server")
        self.assertNotEqual(p.returncode, 0)
        self.assertGreater(p.returncode, 0, "killed by a signal instead of exiting")
        self.assertIn("Lost the connection to the X display", err)


if __name__ == "__main__":
    unittest.main()
