#!/usr/bin/python3
"""The close button "×": quitting ends the program cleanly; hiding with no tray icon minimises the window."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import E2ETestCase, free_port, read_ini, wait_until  # noqa: E402


class CloseButton(E2ETestCase):
    def test_quit_at_once_ends_with_code_0_and_resets_the_alarm_count(self):
        s = self.session
        # AlaR=2: alarms already counted as shown; a normal quit counts none for the next start.
        exe = s.install_program(free_port(), extra_ini="[set]\nExit=2\nAlaR=2\n")
        program = s.start_program(exe)
        window = s.wait_window(timeout=20)
        wait_until(lambda: harness.refresh_done(s, program), 30, "the first refresh to end")

        s.click_control(window, "按钮EX2")
        code = program.wait_exit(10)
        self.assertEqual(code, 0, "quitting from the close button ends with code 0\n" + program.log())
        settings = read_ini(s.settings_path())["set"]
        self.assertEqual(settings.get("AlaR"), "0")
        self.assertEqual(settings.get("Exit"), "2", "Exit=2 is valid and not rewritten at start")

    def test_hide_without_tray_icon_minimises_and_a_second_start_brings_it_back(self):
        s = self.session
        # No tray icon and hide-to-tray on close: hidden, the window could not come back from an icon, so it is
        # minimised instead and stays on the screen's list of windows.
        exe = s.install_program(free_port(), extra_ini="[set]\nExit=1\nNotray=1\n")
        first = s.start_program(exe)
        window = s.wait_window(timeout=20)
        wait_until(lambda: harness.refresh_done(s, first), 30, "the first refresh to end")

        s.click_control(window, "按钮EX2")
        # The program has handled the click once it answers the screen reader after it. Without a window manager
        # nothing iconifies the window; what matters is that it was not hidden.
        wait_until(lambda: s.control(first, "按钮EX2"), 10, "the program to answer after the click")
        self.assertEqual(s.windows(), [window], "minimised, not hidden")
        self.assertEqual(s.map_state(window), "IsViewable")
        self.assertTrue(first.running(), "minimising does not end the program\n" + first.log())

        second = s.start_program(exe)
        self.assertEqual(second.wait_exit(2), 0, second.log())
        self.assertEqual(s.windows(), [window])
        self.assertEqual(s.windows(visible=False, pid=second.pid), [])
        self.assertEqual(s.map_state(window), "IsViewable")
        self.assertTrue(first.running(), first.log())


if __name__ == "__main__":
    harness.main()
