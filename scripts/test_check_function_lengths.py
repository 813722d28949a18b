#!/usr/bin/env python3
"""Tests of the function length check on a small tree of its own, written afresh for each test."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_function_lengths as check  # noqa: E402


def body(lines):
    """Statements filling `lines` lines."""
    return "".join(f"    total += {i};\n" for i in range(lines))


# Each function below is as long as its name says, from its first line to its closing brace.
FIXTURE = (
    "#include <string>\n"
    "#define OPEN {\n"
    "namespace shapes {\n"
    "\n"
    "int Long81() {\n" + body(79) + "}\n"
    "\n"
    "int Exactly80() {\n" + body(78) + "}\n"
    "\n"
    "int Short() { return 1; }\n"
    "\n"
    # Braces inside strings, characters, a raw string and comments count for nothing.
    "std::string Braces5() {\n"
    "    std::string s = \"{{ \\\" {\";  // }}}\n"
    "    char c = '{'; /* { { */ s += c; s += R\"x(}} \" })x\";\n"
    "    return s + '}' + \"}\";\n"
    "}\n"
    "\n"
    # A lambda inside a function is part of it.
    "int WithLambda84() {\n"
    "    auto add = [](int total) {\n" + body(78) + "        return total;\n    };\n"
    "    return add(1);\n"
    "}\n"
    "\n"
    # A lambda outside any function is a function of its variable's name.
    "const auto kLambda81 = [](int total) {\n" + body(78) + "    return total;\n"
    "};\n"
    "\n"
    "class Holder {\n"
    "  public:\n"
    "    Holder() : value_{1}, other_(2) {\n" + body(80) + "    }\n"
    "    int Value() const { return value_; }\n"
    "\n"
    "  private:\n"
    "    int value_{0};\n"
    "    int other_ = 0;\n"
    "};\n"
    "\n"
    "template <typename T>\n"
    "T Template84(T total) {\n" + body(80) + "    return total;\n"
    "}\n"
    "\n"
    "}  // namespace shapes\n"
    "\n"
    "int shapes::Holder::Qualified3() {\n"
    "    return 0;\n"
    "}\n")

LONG = {"Long81": 81, "WithLambda84": 84, "kLambda81": 81, "Holder::Holder": 82,
        "Template84": 84}


class FunctionLengths(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        os.makedirs(os.path.join(self.root, "src", "part"))
        self.write("src/part/Shapes.cpp", FIXTURE)
        self.allowed = os.path.join(self.root, "allowed.txt")

    def tearDown(self):
        self.dir.cleanup()

    def write(self, rel, text):
        with open(os.path.join(self.root, rel), "w", encoding="utf-8") as f:
            f.write(text)

    def allow(self, *lines):
        self.write("allowed.txt", "# the list\n" + "".join(f"{line}\n" for line in lines))

    def run_check(self):
        return check.check(self.root, "src", self.allowed)

    def test_measures_each_function_from_its_first_line_to_its_closing_brace(self):
        found = {f.name: f.length for f in check.find_functions(FIXTURE)}
        want = dict(LONG, Exactly80=80, Short=1, Braces5=5, **{"Holder::Value": 1},
                    **{"shapes::Holder::Qualified3": 3})
        self.assertEqual(found, want)

    def test_fails_on_each_unlisted_function_over_the_limit(self):
        problems = self.run_check()
        self.assertEqual(len(problems), len(LONG), problems)
        for name, length in LONG.items():
            self.assertTrue(any(f" {name} is {length} lines" in p for p in problems), name)

    def test_passes_when_every_long_function_is_listed(self):
        self.allow(*(f"src/part/Shapes.cpp {name}  to be split" for name in LONG))
        self.assertEqual(self.run_check(), [])

    def test_fails_on_a_listed_function_that_fits_or_is_gone(self):
        self.allow(*(f"src/part/Shapes.cpp {name}  to be split" for name in LONG),
                   "src/part/Shapes.cpp Short  to be split",
                   "src/part/Gone.cpp Missing  to be split")
        problems = self.run_check()
        self.assertEqual(len(problems), 2, problems)
        self.assertIn("Short now fits", problems[0])
        self.assertIn("Missing is not found", problems[1])

    def test_a_list_line_without_its_note_is_refused(self):
        self.allow("src/part/Shapes.cpp Long81")
        with self.assertRaises(ValueError):
            self.run_check()

    def test_the_command_exits_non_zero_on_a_problem_and_zero_without(self):
        args = ["--root", self.root, "--allowed", self.allowed]
        with contextlib.redirect_stdout(io.StringIO()) as out:
            self.assertEqual(check.main(args), 1)
        self.assertIn("Long81 is 81 lines, over 80", out.getvalue())
        self.allow(*(f"src/part/Shapes.cpp {name}  to be split" for name in LONG))
        with contextlib.redirect_stdout(io.StringIO()):
            self.assertEqual(check.main(args), 0)

    def test_a_source_behind_a_link_is_not_read(self):
        os.symlink(os.path.join(self.root, "src/part/Shapes.cpp"),
                   os.path.join(self.root, "src/part/Linked.cpp"))
        self.allow(*(f"src/part/Shapes.cpp {name}  to be split" for name in LONG))
        problems = self.run_check()
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("src/part/Linked.cpp: not read", problems[0])


if __name__ == "__main__":
    unittest.main()
