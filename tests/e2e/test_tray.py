#!/usr/bin/python3
"""The tray icon in a real notification area (trayer): a double click shows and hides, a right click asks to quit,
and with "托盘图标显温度" on it shows the temperature, greyed when the service fails."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import E2ETestCase, free_port, read_ini, wait_until  # noqa: E402

# The temperature icon's solid colours (src/alarms/tray_temperature_icon.h): the badge of fresh and of old
# weather, and the digits.
BADGE = bytes.fromhex("1d385c")
OLD_BADGE = bytes.fromhex("5f6670")
DIGITS = bytes.fromhex("ffffff")
TEMPERATURE = "标签EX_天气温度"
STATUS = "标签EX_提示标签"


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

    def colours(self, icon):
        """How many pixels of the icon, as the tray shows it, are in the badge, old badge and digit colours."""
        data = self.session.window_rgb(icon)
        pixels = [data[i:i + 3] for i in range(0, len(data) - 2, 3)]
        return {c: pixels.count(c) for c in (BADGE, OLD_BADGE, DIGITS)}

    def test_the_icon_shows_the_temperature_and_greys_it_when_the_service_fails(self):
        s = self.session
        s.start_tray_host()
        s.start_service(control=True)
        program = s.start_program(s.install_program(s.service_port, extra_ini="[set]\nTrayTempe=1\n"))
        window = s.wait_window(timeout=20)
        wait_until(lambda: s.read_labels(program, [TEMPERATURE])[TEMPERATURE] == "3.2℃", 30, "the first data")
        icon = wait_until(s.tray_icons, 10, "the icon in the notification area")[0]
        # Beijing's sunny picture has no white and none of the badge's blue: both come from the digits' badge.
        fresh = wait_until(lambda: (lambda c: c if c[BADGE] and c[DIGITS] else None)(self.colours(icon)), 10,
                           "the temperature on its badge in the icon")
        self.assertEqual(fresh[OLD_BADGE], 0, fresh)

        # The service goes: the same icon, greyed, after the refresh that failed.
        s.service_control("down")
        s.click_control(window, STATUS)
        wait_until(lambda: (s.read_labels(program, [STATUS])[STATUS] or "").startswith("刷新失败"), 30,
                   "the failed refresh")
        old = wait_until(lambda: (lambda c: c if c[OLD_BADGE] and c[DIGITS] else None)(self.colours(icon)), 10,
                         "the grey badge in the icon")
        self.assertEqual(old[BADGE], 0, old)
        self.assertTrue(program.running(), program.log())

    def test_no_icon_with_notray(self):
        s = self.session
        program, _window = self.start(extra_ini="[set]\nNotray=1\n")
        self.assertEqual(s.tray_icons(), [])
        # Turning the switch off shows the icon again only at the next refresh; it is not this test's business.
        self.assertTrue(program.running(), program.log())


if __name__ == "__main__":
    harness.main()
