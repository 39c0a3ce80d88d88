"""End-to-end picture tests of the real exports among the shared fixtures, opened with --model as a new
user would: each copied to a folder of its own with stand-in textures written beside it (each texture one
colour of its own, some as PNG, some as TGA plain or run-length, one as JPEG, a bitmap named without extension as .tga), then drawn framed
and lit. The pitch shows its four textures in four places, the ceiling light and the hair their textures,
the five-material cubes their five colours, the untextured models shading, the UV-transform plane its
bitmap as the map places it, and the flat models fill part of the view."""

import os
import shutil
import struct
import subprocess
import sys
import unittest
import zlib

sys.path.insert(0, os.path.dirname(__file__))
from png import read_pixels  # noqa: E402
from test_program import PROGRAM, SOURCE  # noqa: E402
from xsession import XSession, remove_dir, scratch_dir  # noqa: E402

FIXTURES = os.environ.get("HALVANE_FIXTURES", os.path.join(SOURCE, "..", "shared", "fixtures"))
ASE = os.path.join(FIXTURES, "ase")

RED, GREEN, BLUE, YELLOW = (220, 30, 30), (30, 200, 40), (40, 60, 220), (230, 210, 20)
CYAN, MAGENTA, ORANGE, WHITE = (20, 200, 210), (210, 30, 200), (240, 130, 20), (240, 240, 240)
OLIVE = (47, 62, 0)  # the cubes' "05 - Default" material


def write_tga(path, pixels, width, height):
    """Uncompressed 24-bit TGA, rows bottom first; pixels(x, y) gives (r, g, b) with y from the bottom."""
    data = bytearray(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, 0))
    for y in range(height):
        for x in range(width):
            r, g, b = pixels(x, y)
            data += bytes((b, g, r))
    with open(path, "wb") as f:
        f.write(data)


def write_rle_tga(path, pixels, width, height):
    """Run-length 24-bit TGA, rows bottom first, each row cut into runs of equal pixels."""
    data = bytearray(struct.pack("<BBBHHBHHHHBB", 0, 0, 10, 0, 0, 0, 0, 0, width, height, 24, 0))
    for y in range(height):
        x = 0
        while x < width:
            run = 1
            while x + run < width and run < 128 and pixels(x + run, y) == pixels(x, y):
                run += 1
            r, g, b = pixels(x, y)
            data += bytes((0x80 | (run - 1), b, g, r))
            x += run
    with open(path, "wb") as f:
        f.write(data)


def write_png(path, pixels, width, height):
    """8-bit RGB PNG, rows top first; pixels(x, y) as for write_tga, y from the bottom."""
    raw = b"".join(b"\0" + bytes(c for x in range(width) for c in pixels(x, height - 1 - y)) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def write_jpeg(path, pixels, width, height):
    """A JPEG by ImageMagick from a PNG of the same pixels; the test skips the file without it."""
    if shutil.which("convert") is None:
        return
    write_png(path + ".png", pixels, width, height)
    subprocess.run(["convert", path + ".png", "-quality", "100", path], check=True)
    os.remove(path + ".png")


def plain(colour):
    return lambda x, y: colour


def quadrants(x, y):
    """The UV test's bitmap: lower left red, lower right green, upper left blue, upper right yellow."""
    return [[RED, GREEN], [BLUE, YELLOW]][y // 8][x // 8]


def hue(p):
    """A pixel's colour family, whatever the light on it: each channel as a share of the strongest."""
    top = max(p)
    if top < 25:
        return None
    return tuple(round(2 * c / top) for c in p)


def families(rows, least=150):
    counts = {}
    for row in rows:
        for p in row:
            key = hue(p)
            if key is not None:
                counts[key] = counts.get(key, 0) + 1
    return {key for key, n in counts.items() if n >= least}


def lit_share(rows):
    return sum(1 for row in rows for p in row if max(p) >= 25) / (len(rows) * len(rows[0]))


def grey_levels(rows):
    return len({sum(p) // 3 for row in rows for p in row if max(p) >= 25})


def family(colour):
    return hue(colour)


# Per fixture: the stand-in textures written beside it (file name, writer, pixels, size).
TEXTURES = {
    "gfootball_pitch_4mat.ase": [("pitch_01.png", write_png, plain(RED), 8), ("pitch_02.png", write_png, plain(GREEN), 8),
                                 ("pitch_03.png", write_png, plain(BLUE), 8), ("pitch_04.png", write_png, plain(YELLOW), 8)],
    "vega_ceilinglight2_submat_crlf.ase": [("ceilinglight2.tga", write_rle_tga, plain(CYAN), 8)],
    "gfootball_hair_long01_cverts.ase": [("darkblonde.png", write_png, plain(MAGENTA), 8)],
    "darkradiant_gauge_needle.ase": [("bc_gaugesteam.tga", write_tga, plain(ORANGE), 8)],
    "assimp_uv_transform.ase": [("UVTransformTestImg.png", write_png, quadrants, 16)],
    "sandy_rhino_no_normals.ASE": [],
    "assimp_wuerfel_5mat_crlf.ASE": [("Beretta_9000_Refrence_01.jpg", write_jpeg, plain(CYAN), 8)],
}


def draw(x, model, shot, *options):
    """The model drawn by HalvaneTest as a user opens it: (status, standard error) and the picture's rows."""
    result = subprocess.run([PROGRAM, "--mode", "640x480", "--windowed", "--model", model, "--frames", "3",
                             "--screenshot", shot, *options], cwd=SOURCE, env=x.env(), capture_output=True,
                            text=True, timeout=120)
    return (result.returncode, result.stderr), read_pixels(shot)


class FixtureModelsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.isdir(ASE):
            raise unittest.SkipTest(f"no ASE fixtures in {ASE}")
        cls.folder = scratch_dir()
        cls.shots = {}
        cls.errors = {}
        with XSession() as x:
            for name in sorted(os.listdir(ASE)):
                folder = os.path.join(cls.folder, os.path.splitext(name)[0])
                os.makedirs(folder)
                model = os.path.join(folder, name)
                shutil.copy(os.path.join(ASE, name), model)
                for file_name, writer, pixels, size in TEXTURES.get(name, []):
                    writer(os.path.join(folder, file_name), pixels, size, size)
                cls.errors[name], cls.shots[name] = draw(x, model, os.path.join(folder, "shot.png"))
            # The cubes seen from behind, where the one the framed view hides shows.
            cubes = os.path.join(cls.folder, "assimp_wuerfel_5mat_crlf", "assimp_wuerfel_5mat_crlf.ASE")
            if os.path.exists(cubes):
                _, cls.cubes_from_behind = draw(x, cubes, os.path.join(cls.folder, "behind.png"),
                                                "--camera", "-1655,1197,-2650,-25,215")

    @classmethod
    def tearDownClass(cls):
        # HALVANE_KEEP_SHOTS=DIR keeps the pictures (the README's montage is made from them).
        keep = os.environ.get("HALVANE_KEEP_SHOTS")
        if keep:
            os.makedirs(keep, exist_ok=True)
            for name in cls.shots:
                shutil.copy(os.path.join(cls.folder, os.path.splitext(name)[0], "shot.png"),
                            os.path.join(keep, os.path.splitext(name)[0] + ".png"))
        remove_dir(cls.folder)

    def test_every_fixture_loads_framed_and_shows(self):
        for name, rows in self.shots.items():
            with self.subTest(model=name):
                code, err = self.errors[name]
                self.assertEqual(code, 0, err)
                self.assertNotIn("Could not load model", err)
                self.assertGreater(lit_share(rows), 0.02, "the model fills part of the view")

    def test_textures_named_by_the_materials_are_found_and_drawn_where_they_belong(self):
        for name, colours in [("gfootball_pitch_4mat.ase", [RED, GREEN, BLUE, YELLOW]),
                              ("vega_ceilinglight2_submat_crlf.ase", [CYAN]),
                              ("gfootball_hair_long01_cverts.ase", [MAGENTA]),
                              ("darkradiant_gauge_needle.ase", [ORANGE])]:
            with self.subTest(model=name):
                self.assertNotIn("Could not load texture", self.errors[name][1])
                seen = families(self.shots[name])
                for colour in colours:
                    self.assertIn(family(colour), seen, colour)
        # The pitch's four parts in four places: each colour's pixels centre elsewhere on the screen.
        rows = self.shots["gfootball_pitch_4mat.ase"]
        centres = []
        for colour in (RED, GREEN, BLUE, YELLOW):
            at = [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if hue(p) == family(colour)]
            centres.append((sum(x for x, _ in at) / len(at), sum(y for _, y in at) / len(at)))
        for i in range(4):
            for j in range(i + 1, 4):
                distance = ((centres[i][0] - centres[j][0]) ** 2 + (centres[i][1] - centres[j][1]) ** 2) ** 0.5
                self.assertGreater(distance, 40, (centres[i], centres[j]))

    def test_materials_without_bitmaps_show_their_colours(self):
        # The cubes' materials: magenta, red, orange and dark olive in their own colours, one through its
        # JPEG (cyan here); the olive cube lies hidden from the framed view and shows from behind.
        seen = families(self.shots["assimp_wuerfel_5mat_crlf.ASE"], least=60)
        for colour in (MAGENTA, RED, ORANGE, CYAN):
            self.assertIn(family(colour), seen, colour)
        self.assertIn(family(OLIVE), families(self.cubes_from_behind, least=60), OLIVE)

    def test_untextured_models_are_shaded(self):
        for name in ("scorched3d_tank2_nomat_crlf.ase", "sandy_rhino_no_normals.ASE",
                     "assimp_anim2_cameras_lights_crlf.ASE", "assimp_target_camera_anim_crlf.ase",
                     "assimp_wuerfel_5mat_crlf.ASE", "assimp_motion_capture_helpers.ase"):
            with self.subTest(model=name):
                self.assertGreater(grey_levels(self.shots[name]), 20, "many levels of light across the surface")

    def test_flat_models_are_seen_from_above(self):
        for name in ("gfootball_pitch_4mat.ase", "assimp_uv_transform.ase"):
            with self.subTest(model=name):
                self.assertGreater(lit_share(self.shots[name]), 0.1)

    def test_the_uv_transform_places_the_bitmap(self):
        rows = self.shots["assimp_uv_transform.ase"]
        seen = families(rows)
        for colour in (RED, GREEN, BLUE, YELLOW):
            self.assertIn(family(colour), seen, colour)
        # The plane's middle, texture coordinates (0.5, 0.5), moved back by the offset (0, 0.9), turned
        # back by -72 degrees about the centre and doubled in v, shows the texel (0.356, 0.944): upper left.
        self.assertEqual(hue(rows[240][320]), family(BLUE), rows[240][320])


if __name__ == "__main__":
    unittest.main()
