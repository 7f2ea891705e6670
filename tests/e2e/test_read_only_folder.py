#!/usr/bin/python3
"""An installed program, in a folder it cannot write: the settings live in $XDG_CONFIG_HOME/nubivex instead."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import E2ETestCase, read_ini, wait_until  # noqa: E402


class ReadOnlyFolder(E2ETestCase):
    def test_settings_fall_back_to_the_user_config_folder(self):
        s = self.session
        port = s.start_service()
        exe = s.install_program(port)
        folder = os.path.dirname(exe)
        # The service hosts go where the program will look for its settings.
        fallback_dir = os.path.join(s.config_home, "nubivex")
        os.makedirs(fallback_dir)
        fallback = os.path.join(fallback_dir, "NubivexConfig.ini")
        os.replace(os.path.join(folder, "NubivexConfig.ini"), fallback)
        s.make_read_only(folder)
        self.assertFalse(os.access(folder, os.W_OK), "the program's folder is read-only")

        program = s.start_program(exe)
        s.wait_window(timeout=20)
        # The hosts were read from the fallback file: the main page shows the recorded data.
        wait_until(lambda: s.read_labels(program, ["标签EX_城市名称"])["标签EX_城市名称"] == "北京", 30,
                   "the main page with the data of the service named in the fallback file")
        wait_until(lambda: {"Exit", "AlaDin"} <= set(read_ini(fallback).get("set", {})), 10,
                   "the start-up keys in the fallback file")
        self.assertEqual(read_ini(fallback)["set"], {"Exit": "3", "AlaDin": "4"})
        self.assertEqual(sorted(os.listdir(folder)), ["nubivex"], "nothing was written beside the program")
        self.assertTrue(program.running(), program.log())


if __name__ == "__main__":
    harness.main()
