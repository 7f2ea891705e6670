#!/usr/bin/python3
"""The tray icon in a real notification area (trayer): a double click shows and hides, a right click asks to quit."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import E2ETestCase, free_port, read_ini, wait_until  # noqa: E402


class Tray(E2ETestCase):
    def start(self, extra_ini=""):
        s = self.session
        s.start_tray_host()
        program = s.start_program(s.install_program(free_port(), extra_ini=extra_ini))
        window = s.wait_window(timeout=20)
        wait_until(lambda: harness.refresh_done(s, program), 30, "the first refresh to end")
        return program, window

    def question(self, program):
        return self.session.top_levels(program).get("Nubivex")

    def test_double_click_toggles_the_window_and_right_click_asks_to_quit(self):
        s = self.session
        program, window = self.start()
        icon = wait_until(s.tray_icons, 10, "the icon in the notification area")[0]

        # A single click does nothing: the right click after it finds the window as it was.
        s.click_window(icon)
        s.click_window(icon, button=3)
        box = wait_until(lambda: self.question(program), 10, "the quit question")
        self.assertEqual(s.windows(), [window])
        self.assertIn("是否退出 Nubivex ?", [n["name"] for n in box if n["role"] == "label"])
        s.click_node(next(n for n in box if n["role"] == "push button" and n["name"] == "否(N)"))
        wait_until(lambda: self.question(program) is None, 10, "the question to close")
        self.assertTrue(program.running(), "No keeps the program\n" + program.log())

        s.click_window(icon, repeat=2)
        wait_until(lambda: s.windows() == [], 10, "the window to hide")
        self.assertEqual(s.tray_icons(), [icon], "the icon stays")
        s.click_window(icon, repeat=2)
        wait_until(lambda: s.windows() == [window], 10, "the window to show again")
        self.assertTrue(program.running(), program.log())

    def test_yes_in_the_tray_question_quits(self):
        # The program's first tray icon crashed here (SIGSEGV): quitting removed the QSystemTrayIcon inside its
        # own activated() handler, deleting the widget whose mouse event was still being handled. The alarms
        # module's TrayIcon answers clicks from the event loop instead.
        if not harness.program_has(b"nubivex::alarms::TrayIcon"):
            self.skipTest("the program does not use the alarms module's tray icon yet, and its own crashes here")
        s = self.session
        program, _window = self.start()
        icon = wait_until(s.tray_icons, 10, "the icon in the notification area")[0]
        s.click_window(icon, button=3)
        box = wait_until(lambda: self.question(program), 10, "the quit question")
        s.click_node(next(n for n in box if n["role"] == "push button" and n["name"] == "是(Y)"))
        self.assertEqual(program.wait_exit(10), 0, program.log())
        self.assertEqual(read_ini(s.settings_path())["set"].get("AlaR"), "0")
        wait_until(lambda: s.tray_icons() == [], 5, "the icon to leave the notification area")

    def test_no_icon_with_notray(self):
        s = self.session
        program, _window = self.start(extra_ini="[set]\nNotray=1\n")
        self.assertEqual(s.tray_icons(), [])
        # Turning the switch off shows the icon again only at the next refresh; it is not this test's business.
        self.assertTrue(program.running(), program.log())


if __name__ == "__main__":
    harness.main()
