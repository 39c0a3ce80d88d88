"""Faults of the environment: missing or corrupt data files and the X server going away. Each gives its
message and an orderly exit, never a crash, a hang or an endless stream of message boxes."""

import os
import resource
import shutil
import signal
import subprocess
import sys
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

    def test_console_background_that_memory_cannot_hold_does_not_stop_the_program(self):
        if "ASAN_OPTIONS" in os.environ:
            self.skipTest("an address-space limit leaves AddressSanitizer no room for its shadow memory")
        self.copy_data()
        # The background's header claims 8192 x 8192 pixels, within every size rule once the file is padded
        # to 64 KiB; decoded it needs 256 MiB, which the address-space limit does not leave.
        path = os.path.join(self.folder, "Data", "UI", "conback.JPG")
        with open(path, "rb") as f:
            data = bytearray(f.read())
        i = 2
        while data[i + 1] not in (0xC0, 0xC1, 0xC2):
            i += 2 + int.from_bytes(data[i + 2:i + 4], "big")
        data[i + 5:i + 9] = (8192).to_bytes(2, "big") * 2
        data += bytes(max(0, (1 << 16) - len(data)))
        with open(path, "wb") as f:
            f.write(data)

        def limit_memory():
            resource.setrlimit(resource.RLIMIT_AS, (400 << 20, 400 << 20))

        with XSession() as x:
            # Two rasteriser threads keep the program's own address space small on any machine.
            result = subprocess.run([PROGRAM, "--mode", "640x480", "--windowed", "--frames", "10", "--bench"],
                                    cwd=self.folder, env=x.env(LP_NUM_THREADS="2"), capture_output=True,
                                    text=True, timeout=60, preexec_fn=limit_memory)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("frames 10", result.stdout)
        self.assertIn("Could not load console background Data\\UI\\conback.JPG: not enough memory", result.stderr)

    def test_corrupt_model_draws_nothing_of_it_and_runs(self):
        self.copy_data()
        with open(os.path.join(self.folder, "Data", "Models", "pillars2.ASE"), "r+b") as f:
            f.seek(50000)
            f.write(b"}}}}*MESH_FACE -3: A: 999999999")
        with XSession() as x:
            code, out, err = run_in(self.folder, x, "--frames", "30", "--bench")
        self.assertEqual(code, 0, err)
        self.assertIn("frames 30", out)


class FileLimitTest(unittest.TestCase):
    """Files written over a file size limit (a nearly full disk): the program reports each one, keeps the old
    files and leaves no new file behind, instead of being killed by SIGXFSZ midway."""

    def test_writes_over_the_file_size_limit_fail_cleanly(self):
        folder = scratch_dir()
        self.addCleanup(remove_dir, folder)
        os.symlink(os.path.join(SOURCE, "Data"), os.path.join(folder, "Data"))
        for name in ("shot.png", "dump.txt", "condump.txt"):
            with open(os.path.join(folder, name), "w") as f:
                f.write("old " + name)

        def limit_file_size():
            resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))

        with XSession() as x:
            result = subprocess.run(
                [PROGRAM, "--mode", "640x480", "--windowed", "--frames", "3", "--screenshot", "shot.png",
                 "--dump-console", "dump.txt", "--exec", "FOR i := 1 TO 99 DO About;",
                 "--exec", "ConDump('condump.txt');", "--exec", "Screenshot('shot.png');"],
                cwd=folder, env=x.env(MESA_SHADER_CACHE_DISABLE="true"), capture_output=True, text=True,
                timeout=60, preexec_fn=limit_file_size)
        self.assertEqual(result.returncode, 1, result.stderr)
        for name in ("shot.png", "dump.txt"):
            self.assertIn(f"Cannot write file {name}: File too large; nothing was written and the file is as it "
                          "was", result.stderr)
        for name in ("shot.png", "dump.txt", "condump.txt"):
            with open(os.path.join(folder, name)) as f:
                self.assertEqual(f.read(), "old " + name)
        self.assertEqual(sorted(os.listdir(folder)), ["Data", "condump.txt", "dump.txt", "shot.png"])


class ReadOnlyDataTest(unittest.TestCase):
    """An installed copy or another user's checkout: Data/ that the user may read but not write. Only an
    unprivileged user sees file modes (root ignores them), so the program runs as nobody."""

    def test_program_starts_and_runs_from_a_read_only_data_folder(self):
        if os.geteuid() != 0 or shutil.which("setpriv") is None:
            self.skipTest("needs root and setpriv to run the program as an unprivileged user")
        folder = scratch_dir()
        self.addCleanup(remove_dir, folder)
        shutil.copytree(os.path.join(SOURCE, "Data"), os.path.join(folder, "Data"))
        for root, dirs, files in os.walk(folder):
            for name in files:
                os.chmod(os.path.join(root, name), 0o444)
            for name in dirs:
                os.chmod(os.path.join(root, name), 0o555)
        os.chmod(folder, 0o555)
        program = os.path.realpath(PROGRAM)
        with XSession(any_user=True) as x:
            env = x.env(HOME=folder)
            result = subprocess.run(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", program,
                                     "--mode", "640x480", "--windowed", "--frames", "30", "--bench"],
                                    cwd=folder, env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("frames 30", result.stdout)
        self.assertNotIn("Could not", result.stderr)
        self.assertNotIn("Couldn't", result.stderr)


class DisplayFaultTest(unittest.TestCase):
    def test_no_gl_driver_is_a_clear_error_without_a_frame(self):
        with XSession() as x:
            result = subprocess.run([PROGRAM, "--mode", "640x480", "--windowed", "--frames", "5", "--bench"],
                                    cwd=SOURCE, env=x.env(LIBGL_DRIVERS_PATH="/nonexistent-gl-drivers"),
                                    capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn("Could not create an OpenGL rendering context", result.stderr)
        self.assertNotRegex(result.stdout, r"frames [1-9]")

    def test_x_server_going_away_ends_the_program_and_the_console_dump_is_written(self):
        folder = scratch_dir()
        self.addCleanup(remove_dir, folder)
        dump = os.path.join(folder, "console.txt")
        x = XSession().__enter__()
        try:
            p = subprocess.Popen([PROGRAM, "--mode", "640x480", "--windowed", "--batch", "--exec", "About;",
                                  "--dump-console", dump], cwd=SOURCE,
                                 env=x.env(), stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            x.wait_for_main_window("^[0-9]+$")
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
        with open(dump, "rb") as f:
            lines = f.read().decode("latin-1").split("\r\n")
        self.assertEqual(lines[9:15], ["About;", "-" * 76, "**Halvane console 2.0**",
                                       "Halvane engine by the Halvane team", "-" * 76, ">"])


if __name__ == "__main__":
    unittest.main()
