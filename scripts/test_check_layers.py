#!/usr/bin/env python3
"""Tests of the layer check on a small tree of its own, written afresh for each test."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers as check  # noqa: E402

ORDER = ("# lowest first\n"
         "low   the bottom layer\n"
         "mid   the middle layer\n"
         "top   the top layer\n")


class LayerCheck(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        self.src = os.path.join(self.root, "src")
        for folder in ("low", "mid", "top"):
            os.makedirs(os.path.join(self.src, folder))
        self.write("src/layers.txt", ORDER)
        self.write("src/low/Base.h", "#pragma once\n#include <vector>\n")
        # Every way a file may include: its own folder, a lower one, a library, a macro.
        self.write("src/mid/Good.cpp",
                   '#include "mid/Good.h"\n'
                   '#include "low/Base.h"\n'
                   "#include <glm/glm.hpp>\n"
                   "#include FT_FREETYPE_H\n"
                   '// #include "top/Up.h" is only a comment\n'
                   '/* and so is\n#include "top/Up.h"\n*/\n')
        self.write("src/mid/Good.h", "#pragma once\n")
        self.write("src/top/Up.h", '#pragma once\n#include "mid/Good.h"\n#include "low/Base.h"\n')
        self.tolerated = os.path.join(self.root, "tolerated.txt")

    def tearDown(self):
        self.dir.cleanup()

    def write(self, rel, text):
        with open(os.path.join(self.root, rel), "w", encoding="utf-8") as f:
            f.write(text)

    def tolerate(self, *lines):
        self.write("tolerated.txt", "# the list\n" + "".join(f"{line}\n" for line in lines))

    def run_check(self):
        return check.check(self.src, os.path.join(self.src, "layers.txt"), self.tolerated)

    def test_a_tree_that_keeps_the_order_passes(self):
        self.assertEqual(self.run_check(), [])

    def test_an_include_of_a_higher_folder_fails_with_its_file_and_line(self):
        self.write("src/low/Bad.cpp", '#include "low/Base.h"\n  #  include "mid/Good.h"\n')
        self.write("src/mid/Worse.cpp", "#include <top/Up.h>\n")
        self.assertEqual(self.run_check(), [
            "src/low/Bad.cpp:2: low includes mid/Good.h, but mid lies above low",
            "src/mid/Worse.cpp:1: mid includes top/Up.h, but top lies above mid",
        ])

    def test_an_include_of_a_folder_not_in_the_order_fails(self):
        self.write("src/mid/Odd.cpp", '#include "elsewhere/Thing.h"\n#include "Bare.h"\n')
        problems = self.run_check()
        self.assertEqual(len(problems), 2, problems)
        self.assertIn("src/mid/Odd.cpp:1: elsewhere/Thing.h: elsewhere is not in the order",
                      problems[0])
        self.assertIn('src/mid/Odd.cpp:2: "Bare.h" names no folder', problems[1])

    def test_a_folder_missing_from_the_order_or_from_the_tree_fails(self):
        os.makedirs(os.path.join(self.src, "stray"))
        self.write("src/layers.txt", ORDER + "gone  a folder that is not there\n")
        problems = self.run_check()
        self.assertEqual(len(problems), 2, problems)
        self.assertIn("src/stray/: a folder not in", problems[0])
        self.assertIn("gone is no folder of src/", problems[1])

    def test_a_tolerated_include_passes_until_it_goes_and_then_fails(self):
        self.write("src/low/Bad.cpp", '#include "top/Up.h"\n')
        self.tolerate("src/low/Bad.cpp top/Up.h")
        self.assertEqual(self.run_check(), [])
        self.write("src/low/Bad.cpp", '#include "low/Base.h"\n')
        problems = self.run_check()
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("`src/low/Bad.cpp top/Up.h` no longer happens", problems[0])

    def test_a_malformed_list_is_refused(self):
        self.write("src/layers.txt", "low\n")
        with self.assertRaises(check.ListError):
            self.run_check()
        self.write("src/layers.txt", ORDER)
        self.tolerate("src/low/Bad.cpp")
        with self.assertRaises(check.ListError):
            self.run_check()

    def test_a_source_behind_a_link_is_not_read(self):
        os.symlink(os.path.join(self.src, "top/Up.h"), os.path.join(self.src, "low/Linked.h"))
        problems = self.run_check()
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("src/low/Linked.h: a link or over", problems[0])

    def test_the_command_exits_non_zero_on_a_problem_and_zero_without(self):
        args = ["--src", self.src, "--tolerated", self.tolerated]
        with contextlib.redirect_stdout(io.StringIO()):
            self.assertEqual(check.main(args), 0)
        self.write("src/low/Bad.cpp", '#include "mid/Good.h"\n')
        with contextlib.redirect_stdout(io.StringIO()) as out:
            self.assertEqual(check.main(args), 1)
        self.assertIn("low includes mid/Good.h", out.getvalue())


if __name__ == "__main__":
    unittest.main()
