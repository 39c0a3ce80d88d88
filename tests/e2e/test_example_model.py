"""End-to-end test of the example model as a user's own export: HalvaneTest started from a folder of
its own, with --model on the courtyard copied elsewhere, finds the PNG, TGA and JPEG textures beside the
model (their bitmaps are other machines' paths) and draws them, lit by the headlight; without them it says
where it looked and draws each material in its own colour."""

import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from png import read_pixels  # noqa: E402
from test_program import PROGRAM, SOURCE  # noqa: E402
from xsession import XSession, remove_dir, scratch_dir  # noqa: E402

EXAMPLE = os.path.join(SOURCE, "Data", "Examples", "Courtyard")
# Standing at the open side, 4 m up, looking down a little at the fountain and the arch behind it.
VIEW = ["--camera", "0,400,1350,-15,0"]

# Where each material fills the 640 x 480 picture, and what its texture looks like there under the
# headlight (the floor and the water, seen at a glancing angle, are the darker for it).
PATCHES = {
    "brick wall": ((100, 80), lambda r, g, b: r > g + 50 and r > b + 50),
    "wooden door": ((320, 90), lambda r, g, b: r > g + 20 and g > b + 10 and r < 200),
    "water": ((250, 235), lambda r, g, b: b > 2 * r and g > 2 * r),
    "stone rim": ((320, 280), lambda r, g, b: min(r, g, b) > 170 and r >= b),
    "cobbles": ((320, 400), lambda r, g, b: 30 < (r + g + b) / 3 < 180 and max(r, g, b) - min(r, g, b) < 45),
}


def mean(rows, centre, half=6):
    x, y = centre
    patch = [rows[y + dy][x + dx] for dy in range(-half, half + 1) for dx in range(-half, half + 1)]
    return tuple(sum(p[c] for p in patch) / len(patch) for c in range(3))


class ExampleModelTest(unittest.TestCase):
    def setUp(self):
        # The program's own data in the working folder, as an installed program would have it; the
        # texture folder there holds the hall's textures only.
        self.folder = scratch_dir()
        self.addCleanup(remove_dir, self.folder)
        for part in ("UI", "Textures"):
            shutil.copytree(os.path.join(SOURCE, "Data", part), os.path.join(self.folder, "Data", part))

    def export(self, name, with_textures):
        folder = os.path.join(self.folder, "exports", name)
        os.makedirs(folder)
        for entry in os.listdir(EXAMPLE):
            if with_textures or entry.lower().endswith(".ase"):
                shutil.copy(os.path.join(EXAMPLE, entry), folder)
        return os.path.join(folder, "courtyard.ASE")

    def shoot(self, x, model):
        shot = os.path.join(self.folder, "shot.png")
        result = subprocess.run([PROGRAM, "--mode", "640x480", "--windowed", "--batch", "--no-fire", "--model",
                                 model, *VIEW, "--frames", "5", "--screenshot", shot], cwd=self.folder,
                                env=x.env(), capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stderr, read_pixels(shot)

    def test_textures_beside_the_model_are_found_and_drawn(self):
        with XSession() as x:
            err, rows = self.shoot(x, self.export("courtyard", with_textures=True))
            bare_err, bare_rows = self.shoot(x, self.export("bare", with_textures=False))
        self.assertNotIn("Could not load", err)
        for name, (centre, looks_right) in PATCHES.items():
            with self.subTest(material=name):
                colour = mean(rows, centre)
                self.assertTrue(looks_right(*colour), f"{name} at {centre} is {colour}")
        white = (255, 255, 255)
        self.assertEqual(sum(row.count(white) for row in rows), 0, "untextured faces are drawn")

        # Without the textures beside it, every material says where it looked, and its faces are drawn in
        # the material's own colour: shaded, never white.
        for texture in ("cobbles.png", "Brick.TGA", "fountainstone.jpg", "water.png", "door.tga"):
            self.assertRegex(bare_err, f"Could not load texture {texture} \\(for material [0-9]+\\): tried "
                                       f"Data/Textures/{texture} \\(not found\\), .*/{texture} \\(not found\\)")
        self.assertIn("Loaded 0 of 5 textures", bare_err)
        for name, (centre, _) in PATCHES.items():
            with self.subTest(material=name, textures="none"):
                colour = mean(bare_rows, centre)
                self.assertTrue(max(colour) - min(colour) > 10 or max(colour) < 230, f"{name} is {colour}")
        self.assertEqual(sum(row.count(white) for row in bare_rows), 0)


if __name__ == "__main__":
    unittest.main()
