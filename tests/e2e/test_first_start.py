#!/usr/bin/python3
"""First start: a settings file holding only the service hosts gets exactly Exit=3 and AlaDin=4 added."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import E2ETestCase, read_ini, wait_until  # noqa: E402


class FirstStart(E2ETestCase):
    def test_start_up_writes_exit_and_position_only(self):
        s = self.session
        port = s.start_service()
        exe = s.install_program(port)
        path = s.settings_path()
        with open(path, encoding="utf-8") as f:
            service_before = read_ini(path)["service"]
            self.assertNotIn("[set]", f.read())

        program = s.start_program(exe)
        wait_until(lambda: {"Exit", "AlaDin"} <= set(read_ini(path).get("set", {})), 20,
                   "the start-up handler to write the close behaviour and the pop-up position")
        s.wait_window(timeout=20)
        # The first refresh is the last thing start-up begins; once it has ended, start-up is complete.
        wait_until(lambda: harness.refresh_done(s, program), 30, "the first refresh to end")
        self.assertTrue(program.running(), program.log())

        ini = read_ini(path)
        self.assertEqual(ini.get("set"), {"Exit": "3", "AlaDin": "4"})
        self.assertEqual(ini.get("service"), service_before, "the program never writes the service hosts")
        self.assertEqual(sorted(ini), ["service", "set"])
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.assertLess(text.index("Exit="), text.index("AlaDin="), "Exit is written before AlaDin")
        # The folder beside the executable is writable, so the per-user fallback stays unused.
        self.assertFalse(os.path.exists(os.path.join(s.config_home, "nubivex", "NubivexConfig.ini")))


if __name__ == "__main__":
    harness.main()
