"""The SDK as a developer uses it: `cmake --install` into a scratch prefix, then the examples configured with
find_package(Halvane) against that prefix alone (not the source tree), built and run; the pkg-config files
build a program too; the script engine's and the ASE reader's targets link no GL, SDL or X library."""

import os
import re
import shlex
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from png import png_size  # noqa: E402
from test_program import SOURCE  # noqa: E402
from xsession import XSession, remove_dir, scratch_dir  # noqa: E402

BUILD = os.environ.get("HALVANE_BUILD_DIR", "")
# A sanitizer build's libraries need the sanitizers' run-time in what links them.
SANITIZE = ["-fsanitize=address,undefined"] if os.environ.get("ASAN_OPTIONS") else []


def run(args, **kwargs):
    result = subprocess.run(args, capture_output=True, text=True, timeout=300, **kwargs)
    assert result.returncode == 0, f"{shlex.join(args)}:\n{result.stdout}{result.stderr}"
    return result


@unittest.skipUnless(BUILD and os.path.isdir(BUILD), "HALVANE_BUILD_DIR names no build folder")
class SdkTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = scratch_dir()
        cls.prefix = os.path.join(cls.scratch, "prefix")
        run(["cmake", "--install", BUILD, "--prefix", cls.prefix])
        cls.examples = os.path.join(cls.scratch, "examples")
        flags = " ".join(SANITIZE)
        # Only the scratch prefix: a Halvane package anywhere else on the machine is not looked at.
        run(["cmake", "-S", os.path.join(SOURCE, "examples"), "-B", cls.examples, "-G", "Ninja",
             f"-DCMAKE_PREFIX_PATH={cls.prefix}", "-DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF",
             "-DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF", f"-DCMAKE_CXX_FLAGS={flags}",
             f"-DCMAKE_EXE_LINKER_FLAGS={flags}"])
        run(["cmake", "--build", cls.examples])

    @classmethod
    def tearDownClass(cls):
        remove_dir(cls.scratch)

    def test_only_the_public_headers_are_installed(self):
        headers = sorted(os.listdir(os.path.join(self.prefix, "include", "halvane")))
        self.assertEqual(headers, ["ase.h", "engine.h", "script.h"])
        self.assertEqual(os.listdir(os.path.join(self.prefix, "include")), ["halvane"])

    def test_the_embedded_script_runs_a_host_command_and_reports_places(self):
        out = run([os.path.join(self.examples, "embed_script")]).stdout.splitlines()
        self.assertEqual(out, ["line = ------------", "total = 385", "Width = 4",
                               "error at line 2, column 11: Syntaxerror: Expression expected. [Position 19]",
                               "error at line 2, column 6: Runtimeerror: Stripe needs a count of 0 or more "
                               "[Position 16]"])

    def test_the_ase_example_prints_materials_objects_and_bounds(self):
        model = os.path.join(SOURCE, "Data", "Models", "pillars2.ASE")
        out = run([os.path.join(self.examples, "ase_materials"), model]).stdout
        self.assertTrue(out.startswith("5 materials\n  0 Marble: diffuse 0.890 0.870 0.830, texture "), out)
        self.assertIn("\n69 objects\n", out)
        self.assertRegex(out, r"\nbounds: \S+ \S+ \S+ to \S+ \S+ \S+\n$")
        missing = subprocess.run([os.path.join(self.examples, "ase_materials"), "/nonexistent/x.ase"],
                                 capture_output=True, text=True, timeout=60)
        self.assertEqual(missing.returncode, 1)
        self.assertIn("Cannot open file", missing.stderr)

    def test_the_window_example_draws_a_model_from_the_installed_data(self):
        # Run where the installed data is, as a program of one's own would be.
        shot = os.path.join(self.scratch, "window.png")
        data = os.path.join(self.prefix, "share", "halvane")
        with XSession() as x:
            result = subprocess.run([os.path.join(self.examples, "model_window"),
                                     "Data/Examples/Courtyard/courtyard.ASE", "10", shot],
                                    cwd=data, env=x.env(), capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        self.assertEqual(png_size(shot), (800, 600))

    def test_pkg_config_builds_a_program(self):
        env = dict(os.environ, PKG_CONFIG_PATH=os.path.join(self.prefix, "lib", "pkgconfig"))
        flags = run(["pkg-config", "--cflags", "--libs", "halvane-script"], env=env).stdout.split()
        program = os.path.join(self.scratch, "pc_script")
        run(["c++", "-std=c++20", *SANITIZE, os.path.join(SOURCE, "examples", "embed_script.cpp"), "-o", program,
             *flags])
        self.assertIn("total = 385", run([program]).stdout)
        self.assertEqual(run(["pkg-config", "--modversion", "halvane-engine"], env=env).stdout.strip(),
                         run(["pkg-config", "--modversion", "halvane-ase"], env=env).stdout.strip())

    def test_the_script_and_ase_targets_link_no_gl_or_window_system(self):
        targets = os.path.join(self.prefix, "lib", "cmake", "Halvane", "HalvaneTargets.cmake")
        with open(targets) as f:
            text = f.read()
        links = {}
        for name, block in re.findall(r"set_target_properties\(Halvane::(\w+) PROPERTIES\n(.*?)\n\)", text, re.S):
            found = re.search(r'INTERFACE_LINK_LIBRARIES "([^"]*)"', block)
            links[name] = found.group(1).split(";") if found else []

        def closure(name, seen):
            """Every target and library that linking Halvane::name brings in."""
            for item in links[name]:
                if item not in seen:
                    seen.add(item)
                    if item.startswith("Halvane::"):
                        closure(item.removeprefix("Halvane::"), seen)
            return seen

        for name in ["script", "ase"]:
            with self.subTest(target=name):
                reached = closure(name, set())
                self.assertFalse([d for d in reached if re.search(r"GL|SDL|X11|IMGUI|JPEG|PNG", d)], reached)
        self.assertTrue({"PkgConfig::SDL2", "OpenGL::GL"} <= closure("engine", set()))


if __name__ == "__main__":
    unittest.main()
