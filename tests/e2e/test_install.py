"""HalvaneTest installed as Linux software: `cmake --install` into a scratch prefix, the installed program
started from another folder finds its data in the installed data folder (a Data/ in the current folder comes
first), writes never go into the installed data, and `cpack -G DEB` makes a package whose dependencies are the
libraries the programs link, and the SDK's package beside it."""

import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from png import read_pixels  # noqa: E402
from test_program import PROGRAM, SOURCE, camera  # noqa: E402
from xsession import XSession, remove_dir, scratch_dir  # noqa: E402

BUILD = os.environ.get("HALVANE_BUILD_DIR", "")
RUN = ["--mode", "640x480", "--windowed", "--frames", "20", "--report-camera"]


def same_pixel_share(a, b):
    rows_a, rows_b = read_pixels(a), read_pixels(b)
    if len(rows_a) != len(rows_b) or len(rows_a[0]) != len(rows_b[0]):
        return 0.0
    same = sum(x == y for ra, rb in zip(rows_a, rows_b) for x, y in zip(ra, rb))
    return same / (len(rows_a) * len(rows_a[0]))


@unittest.skipUnless(BUILD and os.path.isdir(BUILD), "HALVANE_BUILD_DIR names no build folder")
class InstallTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = scratch_dir()
        cls.prefix = os.path.join(cls.scratch, "prefix")
        result = subprocess.run(["cmake", "--install", BUILD, "--prefix", cls.prefix], capture_output=True,
                                text=True, timeout=120)
        assert result.returncode == 0, result.stdout + result.stderr
        cls.program = os.path.join(cls.prefix, "bin", "HalvaneTest")
        cls.data = os.path.join(cls.prefix, "share", "halvane", "Data")

    @classmethod
    def tearDownClass(cls):
        remove_dir(cls.scratch)

    def folder(self):
        path = scratch_dir()
        self.addCleanup(remove_dir, path)
        return path

    def run_program(self, program, cwd, *flags):
        with XSession() as x:
            return subprocess.run([program, *RUN, *flags], cwd=cwd, env=x.env(), capture_output=True, text=True,
                                  timeout=120)

    def test_the_program_and_tools_go_to_bin_and_the_data_to_share(self):
        for tool in ["HalvaneTest", "halvane-script", "halvane-ase", "halvane-tex"]:
            self.assertTrue(os.access(os.path.join(self.prefix, "bin", tool), os.X_OK), tool)
        for name in ["Models/pillars2.ASE", "UI/font.TGA", "UI/conback.JPG", "Textures/particle.JPG"]:
            self.assertTrue(os.path.isfile(os.path.join(self.data, name)), name)
        for name in ["LICENSE", "NOTICE"]:
            self.assertTrue(os.path.isfile(os.path.join(self.prefix, "share", "doc", "halvane", name)), name)
        result = subprocess.run([os.path.join(self.prefix, "bin", "halvane-script"), "-e", "Print(6 * 7)"],
                                capture_output=True, text=True, timeout=60)
        self.assertEqual((result.returncode, result.stdout.strip()), (0, "42"), result.stderr)

    def test_started_from_another_folder_it_draws_the_hall_from_the_installed_data(self):
        elsewhere = self.folder()
        installed = self.run_program(self.program, elsewhere, "--screenshot", "installed.png")
        self.assertEqual(installed.returncode, 0, installed.stderr)
        self.assertEqual(installed.stderr, "", "a load failed")
        self.assertEqual(camera(installed.stdout), [0.0, 2.0, 0.0, 0.0, 0.0])
        # The same frame as the program drawn where it was built, run from the checkout.
        built = self.run_program(PROGRAM, SOURCE, "--screenshot", os.path.join(elsewhere, "built.png"))
        self.assertEqual(built.returncode, 0, built.stderr)
        share = same_pixel_share(os.path.join(elsewhere, "installed.png"), os.path.join(elsewhere, "built.png"))
        self.assertGreater(share, 0.99)

    def test_a_data_file_in_the_current_folder_comes_first(self):
        here = self.folder()
        os.makedirs(os.path.join(here, "Data", "UI"))
        with open(os.path.join(here, "Data", "UI", "conback.JPG"), "wb") as f:
            f.write(b"not a picture")
        result = self.run_program(self.program, here)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("Data\\UI\\conback.JPG", result.stderr)
        # Every other file still comes from the installed data.
        self.assertEqual([line for line in result.stderr.splitlines() if "conback" not in line], [])

    def test_a_console_dump_never_writes_into_the_installed_data(self):
        elsewhere = self.folder()
        font = os.path.join(self.data, "UI", "font.TGA")
        with open(font, "rb") as f:
            before = f.read()
        result = self.run_program(self.program, elsewhere, "--exec", "ConDump('Data\\UI\\font.TGA')")
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(font, "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertFalse(os.path.exists(os.path.join(elsewhere, "Data")))

    @unittest.skipUnless(shutil.which("cpack") and shutil.which("dpkg-shlibdeps"), "needs cpack and dpkg-dev")
    def test_cpack_makes_a_debian_package_depending_on_the_linked_libraries(self):
        out = self.folder()
        result = subprocess.run(["cpack", "-G", "DEB", "-B", out, "--config", os.path.join(BUILD, "CPackConfig.cmake")],
                                capture_output=True, text=True, timeout=300)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        packages = sorted((n for n in os.listdir(out) if n.endswith(".deb")), key=lambda n: n.split("_")[0])
        self.assertEqual([n.split("_")[0] for n in packages], ["halvane", "halvane-dev"], packages)
        program, sdk = (os.path.join(out, n) for n in packages)

        def field(package, name):
            return subprocess.run(["dpkg-deb", "-f", package, name], capture_output=True, text=True).stdout

        def files(package):
            return subprocess.run(["dpkg-deb", "-c", package], capture_output=True, text=True).stdout

        for library in ["libsdl2", "libgl1", "libglu1", "libjpeg", "libpng16", "libx11", "libstdc++6"]:
            self.assertIn(library, field(program, "Depends"))
        for path in ["./usr/bin/HalvaneTest", "./usr/bin/halvane-script", "./usr/share/halvane/Data/UI/font.TGA"]:
            self.assertIn(path, files(program))
        self.assertNotIn("include/halvane", files(program))
        # The SDK: headers, libraries, the CMake package and the pkg-config files, beside the programs' package.
        self.assertIn(f"halvane (= {field(program, 'Version').strip()})", field(sdk, "Depends"))
        for path in ["./usr/include/halvane/script.h", "./usr/include/halvane/ase.h", "/libhalvane_script.a",
                     "/cmake/Halvane/HalvaneConfig.cmake", "/pkgconfig/halvane-engine.pc"]:
            self.assertIn(path, files(sdk))
        self.assertNotIn("./usr/bin/", files(sdk))


if __name__ == "__main__":
    unittest.main()
