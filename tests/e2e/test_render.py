"""End-to-end tests of halvane-render: with no display at all it draws each model as HalvaneTest --model
shows it (the same pixels as HalvaneTest's screenshot of the same view), fails with status 1 and the reason,
and its thumbnailer entry and MIME type work as a file manager uses them."""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from png import png_size, read_pixels  # noqa: E402
from test_program import PROGRAM, SOURCE  # noqa: E402
from xsession import Scratch, XSession  # noqa: E402

RENDER = os.environ.get("HALVANE_RENDER", "halvane-render")
CUBE = os.path.join(SOURCE, "tests", "e2e", "models", "cube.ASE")
FIXTURES = os.environ.get("HALVANE_FIXTURES", os.path.join(SOURCE, "..", "shared", "fixtures"))
TOOL_FILES = os.path.join(SOURCE, "tools", "halvane-render")


def no_display_env():
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
        env.pop(name, None)
    return env


def render(*args, cwd=SOURCE):
    return subprocess.run([RENDER, *args], cwd=cwd, env=no_display_env(), capture_output=True, text=True,
                          timeout=120)


def differing(a, b, tolerance=8):
    return sum(1 for row_a, row_b in zip(a, b) for p, q in zip(row_a, row_b)
               if max(abs(x - y) for x, y in zip(p, q)) > tolerance)


class SamePictureTest(Scratch):
    def compare(self, x, model, *view, drawn=False):
        with self.subTest(model=os.path.basename(model), view=view):
            name = os.path.basename(model) + "-" + "_".join(view)
            mine, theirs = self.path(name + ".render.png"), self.path(name + ".program.png")
            program = subprocess.run([PROGRAM, "--mode", "320x240", "--windowed", "--no-fire", "--model", model,
                                      *view, "--frames", "3", "--screenshot", theirs], cwd=SOURCE, env=x.env(),
                                     capture_output=True, text=True, timeout=120)
            self.assertEqual(program.returncode, 0, program.stderr)
            result = render(model, mine, "--size", "320x240", *view)
            failure = [line for line in program.stderr.splitlines() if line.startswith("Could not load model")]
            if failure:  # the program goes on with what it read; a picture of half a model is no thumbnail
                self.assertEqual(result.returncode, 1)
                self.assertIn(failure[0], result.stderr)
                self.assertFalse(os.path.exists(mine))
                return
            self.assertEqual(result.returncode, 0, result.stderr)
            a, b = read_pixels(mine), read_pixels(theirs)
            self.assertEqual((len(a), len(a[0])), (240, 320))
            if drawn:
                self.assertGreater(sum(1 for row in a for p in row if sum(p) > 30), 1000, "nothing drawn")
            # The same driver draws both; a few pixels along edges may round differently.
            self.assertLess(differing(a, b), 320 * 240 // 200)

    def test_the_cube_framed_and_from_a_given_camera(self):
        with XSession() as x:
            self.compare(x, CUBE, drawn=True)
            self.compare(x, CUBE, "--camera", "3,2,6,-15,25", drawn=True)

    def test_every_fixture_model(self):
        models = sorted(glob.glob(os.path.join(FIXTURES, "ase", "*.[aA][sS][eE]")))
        if not models:
            self.skipTest(f"no ASE fixtures in {FIXTURES}/ase")
        with XSession() as x:
            for model in models:
                self.compare(x, model)


class FailureTest(Scratch):
    def test_what_cannot_be_drawn_or_written_gives_its_reason(self):
        broken = self.path("broken.ase")
        with open(broken, "w") as f:
            f.write("*3DSMAX_ASCIIEXPORT 200\n*GEOMOBJECT {\n")
        cases = [
            ([self.path("none.ase"), self.path("a.png")], 1, "Could not load model"),
            ([broken, self.path("a.png")], 1, "Could not load model " + broken + ": "),
            ([CUBE, self.folder], 1, "not a regular file"),
            ([CUBE, os.path.join(self.folder, "no", "such", "a.png")], 1, "Cannot create file"),
            ([CUBE], 2, "one model and one picture"),
            ([CUBE, self.path("a.png"), "--size", "0x10"], 2, "--size"),
            ([CUBE, self.path("a.png"), "--size", "99999"], 2, "--size"),
            ([CUBE, self.path("a.png"), "--camera", "1,2"], 2, "--camera"),
            ([CUBE, self.path("a.png"), "--frobnicate"], 2, "unknown option"),
        ]
        for args, status, message in cases:
            with self.subTest(args=args[1:]):
                result = render(*args)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(message, result.stderr)
        self.assertFalse(os.path.exists(self.path("a.png")))


class ThumbnailerTest(Scratch):
    def entry(self):
        with open(os.path.join(TOOL_FILES, "halvane.thumbnailer")) as f:
            lines = [line.strip() for line in f if "=" in line]
        return dict(line.split("=", 1) for line in lines)

    def test_the_entry_s_command_makes_a_square_thumbnail_from_another_folder(self):
        entry = self.entry()
        self.assertEqual(entry["TryExec"], "halvane-render")
        self.assertIn("model/x-3dsmax-ase", entry["MimeType"].split(";"))
        out = self.path("thumb.png")
        command = [RENDER if word == "halvane-render" else word for word in entry["Exec"].split()]
        command = [{"%s": "128", "%i": CUBE, "%o": out}.get(word, word) for word in command]
        result = subprocess.run(command, cwd=self.folder, env=no_display_env(), capture_output=True, text=True,
                                timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(png_size(out), (128, 128))

    def test_the_mime_type_names_ase_files_by_content_and_name(self):
        if not shutil.which("update-mime-database"):
            self.skipTest("update-mime-database (shared-mime-info) is not installed")
        packages = os.path.join(self.folder, "mime", "packages")
        os.makedirs(packages)
        shutil.copy(os.path.join(TOOL_FILES, "halvane-ase.xml"), packages)
        result = subprocess.run(["update-mime-database", os.path.join(self.folder, "mime")], capture_output=True,
                                text=True, timeout=60, env=dict(os.environ, XDG_DATA_HOME=self.folder))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr.strip(), "")
        with open(os.path.join(self.folder, "mime", "globs2")) as f:
            self.assertIn("model/x-3dsmax-ase:*.ase", f.read())
        with open(os.path.join(self.folder, "mime", "magic"), "rb") as f:
            self.assertIn(b"*3DSMAX_ASCIIEXPORT", f.read())


if __name__ == "__main__":
    unittest.main()
