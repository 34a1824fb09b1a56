"""scripts/check-layers on small trees: the include that breaks a rule fails it, and nothing else."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                      "scripts", "check-layers")

# A tree that keeps every rule: platform modules include lower tiers, parts include the services.
CLEAN = {
    "platform/base/types.h": "",
    "platform/win/window_table.h": '#include "platform/base/types.h"\n',
    "platform/desktop/desktop.cpp": '#include "platform/win/window_table.h"\n',
    "shell/services/taveno.h": '#include "platform/desktop/pmdesktop.h"\n',
    "formats/slot.cpp": '#include "viewer/image_window.h"\n',
    "viewer/image_window.h": '#include "shell/services/taveno.h"\n',
}


def run(tree):
    with tempfile.TemporaryDirectory() as root:
        for path, text in tree.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
        return done.returncode, done.stdout


class CheckLayers(unittest.TestCase):
    def test_a_tree_that_keeps_the_rules_passes(self):
        code, out = run(CLEAN)
        self.assertEqual(code, 0, out)
        self.assertIn("ok    platform/desktop -> platform/win", out)

    def test_each_wrong_include_fails(self):
        cases = [
            ("two platform modules that include each other",
             {"platform/win/window.cpp": '#include "platform/desktop/desktop_internal.h"\n'},
             "WRONG platform/desktop -> platform/win", "the two include each other"),
            ("a platform module that includes a higher one",
             {"platform/thread/process.cpp": '#include "platform/session/session.h"\n'},
             "WRONG platform/thread -> platform/session", "runs up or across the tiers"),
            ("two modules of one tier",
             {"platform/win/files.cpp": '#include "platform/fs/file.h"\n'},
             "WRONG platform/win -> platform/fs", "runs up or across the tiers"),
            ("a platform module without a tier",
             {"platform/widgets/w.cpp": '#include "platform/win/pmwin.h"\n'},
             "WRONG platform/widgets -> platform/win", "module widgets has no tier"),
            ("two parts that include each other",
             {"viewer/notebook.cpp": '#include "formats/slot.h"\n'},
             "WRONG viewer -> formats", ""),
            ("the platform including the program",
             {"platform/desktop/x.cpp": '#include "shell/services/taveno.h"\n'},
             "WRONG platform -> shell/services", ""),
        ]
        for why, extra, line, reason in cases:
            with self.subTest(why):
                code, out = run({**CLEAN, **extra})
                self.assertEqual(code, 1, out)
                self.assertIn(line, out)
                self.assertIn(reason, out)


if __name__ == "__main__":
    unittest.main()
