"""End-to-end tests of a model that changes on disk and of one dropped on the window: --watch loads the model
again when it or its texture is rewritten (in place, or a new file renamed over it), keeping the camera, and
keeps the model shown when the new file cannot be read; a model absent at start-up is framed when it
appears; a file dropped on the window (XDND) opens as Model() opens it."""

import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from test_program import PROGRAM  # noqa: E402
from test_viewer import CUBE, FRAMED_PITCH, FRAMED_POSITION, FRAMED_YAW, Viewer, count  # noqa: E402
from xdnd import drop_file  # noqa: E402
from xsession import XSession  # noqa: E402

GREEN, RED = (40, 200, 90), (200, 40, 40)


def tga(path, colour, side=8):
    """An uncompressed 24-bit TGA of one colour."""
    with open(path, "wb") as f:
        f.write(bytes([0, 0, 2] + [0] * 9 + [side, 0, side, 0, 24, 0]))
        f.write(bytes([colour[2], colour[1], colour[0]]) * side * side)


def replace(path, text):
    """As editors save: a new file beside the old one, renamed over it."""
    with open(path + ".new", "w") as f:
        f.write(text)
    os.rename(path + ".new", path)


def mostly(p, colour):
    """The colour's strongest part stands out in the pixel, as it does under any light."""
    strongest = colour.index(max(colour))
    return all(p[strongest] > 2 * p[i] for i in range(3) if i != strongest)


def lit(p):
    return sum(p) > 60


class WatchTest(unittest.TestCase):
    def test_changed_files_are_loaded_again_and_a_bad_one_keeps_the_model(self):
        with XSession() as x:
            folder = os.path.join(x.own_state_home, "model")
            os.makedirs(folder)
            model = os.path.join(folder, "cube.ASE")
            shutil.copy(CUBE, model)
            tga(os.path.join(folder, "cube.tga"), GREEN)
            with open(CUBE) as f:
                original = f.read()
            v = Viewer(self, x, "--watch", model=model)
            first = v.shot(1)
            tga(os.path.join(folder, "cube.tga"), RED)  # written in place
            time.sleep(0.8)
            recoloured = v.shot(2)
            replace(model, original.replace("1.0000", "0.5000"))  # half the size
            time.sleep(0.8)
            smaller = v.shot(3)
            replace(model, original[: len(original) // 2])  # cut off in the middle
            time.sleep(0.8)
            kept = v.shot(4)
            position = v.finish()
        self.assertTrue(mostly(first[240][320], GREEN), first[240][320])
        self.assertTrue(mostly(recoloured[240][320], RED), recoloured[240][320])
        self.assertLess(count(smaller, lit), count(recoloured, lit) * 0.5)
        self.assertEqual(kept, smaller)
        for got, want in zip(position, [*FRAMED_POSITION, FRAMED_PITCH, FRAMED_YAW]):
            self.assertAlmostEqual(got, want, places=3)  # the camera stayed where the first load put it
        text = "".join(v.console)
        self.assertEqual(text.count("Reloaded " + model), 2)
        self.assertIn("Could not load model " + model + ": ", text)

    def test_a_model_absent_at_start_up_is_framed_when_it_appears(self):
        with XSession() as x:
            folder = os.path.join(x.own_state_home, "model")
            os.makedirs(folder)
            model = os.path.join(folder, "cube.ASE")
            tga(os.path.join(folder, "cube.tga"), GREEN)
            v = Viewer(self, x, "--watch", model=model)
            v.shot(1)  # the first frames, without a model
            shutil.copy(CUBE, model + ".new")
            os.rename(model + ".new", model)
            time.sleep(0.8)
            shown = v.shot(2)
            position = v.finish()
        self.assertTrue(mostly(shown[240][320], GREEN), shown[240][320])
        for got, want in zip(position, [*FRAMED_POSITION, FRAMED_PITCH, FRAMED_YAW]):
            self.assertAlmostEqual(got, want, places=3)  # as a model loaded at start-up is framed
        text = "".join(v.console)
        self.assertIn("Could not load model " + model + ": ", text)
        self.assertIn("Reloaded " + model, text)

    def test_watch_without_a_model_is_refused(self):
        result = subprocess.run([PROGRAM, "--watch", "--mode", "640x480"], capture_output=True, text=True,
                                timeout=30)
        self.assertEqual(result.returncode, 2)
        self.assertIn("--watch needs --model FILE", result.stderr)


class DropTest(unittest.TestCase):
    def test_a_dropped_model_opens_framed_in_the_hall(self):
        with XSession() as x:
            v = Viewer(self, x, model=None)
            if not drop_file(x.display, v.window, CUBE, *v.centre):
                v.finish()
                self.skipTest("the window did not take part in the drop")
            time.sleep(0.5)
            shown = v.shot(1)
            position = v.finish()
        self.assertTrue(mostly(shown[240][320], GREEN), shown[240][320])
        for got, want in zip(position, [*FRAMED_POSITION, FRAMED_PITCH, FRAMED_YAW]):
            self.assertAlmostEqual(got, want, places=3)


if __name__ == "__main__":
    unittest.main()
