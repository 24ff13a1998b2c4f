#!/usr/bin/env python3
"""scripts/check-include-cycles.py run on small source trees made for each case."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-include-cycles.py")


def check(files):
    """Writes `files` (path: text) into a fresh tree and runs the script on it: (exit code, report)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        run = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True, check=False)
        return run.returncode, run.stderr


def inc(*names):
    return "".join(f'#include "{n}"\n' for n in names)


class IncludeCheckTest(unittest.TestCase):
    def test_sound_trees_pass(self):
        cases = {
            "each folder using the layers below it": {
                "src/ui/Window.cpp": inc("ui/Window.h", "course/OpenCourse.h", "base/Dates.h"),
                "src/ui/Window.h": "",
                "src/course/OpenCourse.h": inc("records/Store.h"),
                "src/records/Store.h": inc("dosing/Plan.h", "base/Dates.h"),
                "src/dosing/Plan.h": inc("treatment/Record.h"),
                "src/treatment/Record.h": inc("base/Dates.h"),
                "src/base/Dates.h": "",
                "tools/halcyra-tool/main.cpp": inc("Command.h", "ui/Window.h", "report/Report.h"),
                "tools/halcyra-tool/Command.h": "",
                "src/report/Report.h": inc("course/OpenCourse.h"),
            },
            "folders of one layer using each other": {
                "src/audit/Runner.cpp": inc("maintenance/Check.h"),
                "src/maintenance/Check.h": "",
                "src/base/Text.cpp": inc("resources/Pictures.h"),
                "src/resources/Pictures.h": "",
            },
            "a .cpp including its own header, a header chain without a way back": {
                "src/records/Connection.h": inc("records/Schema.h"),
                "src/records/Connection.cpp": inc("records/Connection.h", "records/Schema.h"),
                "src/records/Schema.h": "",
                "src/records/Schema.cpp": inc("records/Schema.h", "records/Dialect.h"),
                "src/records/Dialect.h": "",
            },
            "headers that are not the sources'": {
                "src/records/Store.cpp": "#include <QString>\n" + inc("ui_Generated.h", "records/Missing.h"),
            },
        }
        for name, files in cases.items():
            with self.subTest(name):
                self.assertEqual(check(files), (0, ""))

    def test_circles_are_named_as_paths(self):
        cases = [
            (
                "through the .cpp beside each header",
                {
                    "src/records/Connection.h": "",
                    "src/records/Connection.cpp": inc("records/Connection.h", "records/Database.h"),
                    "src/records/Database.h": "",
                    "src/records/Database.cpp": inc("records/Database.h", "records/Connection.h"),
                },
                [
                    "include circle: records/Connection -> records/Database -> records/Connection",
                    "src/records/Connection.cpp:2 includes src/records/Database.h",
                    "src/records/Database.cpp:2 includes src/records/Connection.h",
                ],
            ),
            (
                "three components, one of them through its header",
                {
                    "src/records/AuditTrail.h": inc("records/Schema.h"),
                    "src/records/Schema.cpp": inc("records/Upgrade.h"),
                    "src/records/Upgrade.cpp": inc("records/AuditTrail.h"),
                    "src/records/Schema.h": "",
                    "src/records/Upgrade.h": "",
                },
                ["include circle: records/AuditTrail -> records/Schema -> records/Upgrade -> records/AuditTrail"],
            ),
            (
                "headers beside each other named without their folder",
                {
                    "tools/halcyra-tool/Command.h": inc("ToolText.h"),
                    "tools/halcyra-tool/ToolText.cpp": inc("ToolText.h", "Command.h"),
                    "tools/halcyra-tool/ToolText.h": "",
                },
                ["include circle: tools/halcyra-tool/Command -> tools/halcyra-tool/ToolText -> tools/halcyra-tool/Command"],
            ),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                code, report = check(files)
                self.assertEqual(code, 1)
                for line in expected:
                    self.assertIn(line, report)

    def test_two_circles_in_one_tangle_are_both_named(self):
        code, report = check({
            "src/records/Connection.cpp": inc("records/Database.h", "records/AuditTrail.h"),
            "src/records/Database.cpp": inc("records/Connection.h"),
            "src/records/AuditTrail.cpp": inc("records/Connection.h"),
            "src/records/Connection.h": "",
            "src/records/Database.h": "",
            "src/records/AuditTrail.h": "",
        })
        self.assertEqual(code, 1)
        self.assertIn("records/AuditTrail -> records/Connection -> records/AuditTrail", report)
        self.assertIn("records/Connection -> records/Database -> records/Connection", report)

    def test_an_include_into_a_higher_layer_names_both_files(self):
        cases = [
            ("records into course", "src/records/Store.cpp", "course/OpenCourse.h", "src/course/OpenCourse.h"),
            ("base into ui", "src/base/Dates.h", "ui/Window.h", "src/ui/Window.h"),
            ("report into audit", "src/report/Report.cpp", "audit/Runner.h", "src/audit/Runner.h"),
            ("treatment into dosing", "src/treatment/Record.cpp", "dosing/Plan.h", "src/dosing/Plan.h"),
        ]
        for name, lower, include, higher in cases:
            with self.subTest(name):
                code, report = check({lower: "// why\n" + inc(include), higher: ""})
                self.assertEqual(code, 1)
                self.assertIn(f"{lower}:2 includes {higher}", report)

    def test_a_folder_without_a_layer_is_refused(self):
        code, report = check({"src/plugins/Thing.cpp": inc("base/Dates.h"), "src/base/Dates.h": ""})
        self.assertEqual(code, 1)
        self.assertIn("the folder plugins has no layer", report)


if __name__ == "__main__":
    unittest.main()
