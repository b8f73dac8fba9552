#!/usr/bin/env python3
"""scripts/upward-includes on small checkouts made for the purpose: it lists an include that
reaches a folder above, and both sides of two folders of one level that include each other,
and fails then; includes downward and one way within a level pass."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "scripts", "upward-includes"))


def checkout(files):
    """A git checkout in a new temporary folder holding `files` (path -> text)."""
    folder = tempfile.TemporaryDirectory()
    for path, text in files.items():
        full = os.path.join(folder.name, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
    git = ["git", "-C", folder.name, "-c", "user.name=t", "-c", "user.email=t@t"]
    subprocess.run(git[:3] + ["init", "-q"], check=True)
    subprocess.run(git + ["add", "."], check=True)
    subprocess.run(git + ["commit", "-q", "-m", "files"], check=True)
    return folder


def run(folder, *args):
    return subprocess.run([sys.executable, SCRIPT, *args], cwd=folder.name,
                          capture_output=True, text=True)


class UpwardIncludes(unittest.TestCase):
    def test_order_kept(self):
        folder = checkout({
            "shell/Main.cpp": '#include "measure/Records.h"\n#include "media/Strip.h"\n',
            "measure/Export.cpp": '#include "media/Dxf.h"\n#include "kit/Lang.h"\n',
            "media/Dxf.h": '#include "platform/win/Types.h"\n',
            "capture/Live.cpp": '#include "measure/Painter.h"\n',
        })
        with folder:
            result = run(folder)
            self.assertEqual(result.returncode, 0, result.stdout)
            self.assertEqual(result.stdout.splitlines(), [
                "0 upward include lines, 0 include lines between two folders of one level "
                "that include each other"])

    def test_upward_and_mutual_includes_are_listed(self):
        folder = checkout({
            "kit/Lang.h": '#include "shell/Main.h"\n',
            "measure/Export.cpp": '// the exports\n#include "media/Dxf.h"\n',
            "media/Export.h": '#pragma once\n#include "measure/Records.h"\n',
            "capture/Live.cpp": '#include "measure/Painter.h"\n',
            "tests/media/Export_test.cpp": '#include "shell/Main.h"\n',
        })
        with folder:
            for args in ((), ("HEAD",)):
                result = run(folder, *args)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertEqual(result.stdout.splitlines(), [
                    'kit/Lang.h:1: #include "shell/Main.h"',
                    'measure/Export.cpp:2: #include "media/Dxf.h" (and media/ includes measure/)',
                    'media/Export.h:2: #include "measure/Records.h" (and measure/ includes media/)',
                    "1 upward include lines, 2 include lines between two folders of one level "
                    "that include each other"])


if __name__ == "__main__":
    unittest.main()
