#!/usr/bin/python3
"""Start with the system: the switch writes and removes the XDG autostart entry, and start-up reads it back."""
import configparser
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import E2ETestCase, free_port, wait_until  # noqa: E402

SWITCH = "滑动按钮EX_开机自动运行"


class Autostart(E2ETestCase):
    def start_on_settings_page(self, exe):
        s = self.session
        program = s.start_program(exe)
        s.wait_window(timeout=20)
        wait_until(lambda: harness.refresh_done(s, program), 30, "the first refresh to end")
        s.click_node(s.control(program, "按钮EX3"))
        wait_until(lambda: s.control(program, SWITCH), 10, "the settings page")
        return program

    def answer_message(self, program, text):
        """Reads the untitled message box ("信息："), checks its text and presses its button."""
        s = self.session
        box = wait_until(lambda: s.top_levels(program).get("信息："), 10, f"the message {text!r}")
        self.assertIn(text, [n["name"] for n in box if n["role"] == "label"])
        s.click_node(next(n for n in box if n["role"] == "push button"))
        wait_until(lambda: "信息：" not in s.top_levels(program), 10, "the message to close")

    def checked(self, program):
        return "checked" in self.session.control(program, SWITCH)["states"]

    def test_switch_writes_the_entry_and_the_next_start_shows_it(self):
        s = self.session
        exe = s.install_program(free_port())
        entry = os.path.join(s.config_home, "autostart", "Nubivex.desktop")
        program = self.start_on_settings_page(exe)
        self.assertFalse(self.checked(program))

        s.click_node(s.control(program, SWITCH))
        self.answer_message(program, "设置成功")
        self.assertTrue(os.path.isfile(entry))
        desktop = configparser.ConfigParser(interpolation=None)
        desktop.optionxform = str
        desktop.read(entry, encoding="utf-8")
        self.assertEqual(desktop["Desktop Entry"]["Exec"].strip('"'), exe, "starts this very program")
        self.assertEqual(desktop["Desktop Entry"]["Comment"], "Live weather, forecasts and weather alarms for one place")
        self.assertEqual(desktop["Desktop Entry"]["Icon"], "io.github.tolmar.Nubivex")
        self.assertTrue(self.checked(program))

        program.popen.terminate()
        self.assertEqual(program.wait_exit(10), 0, program.log())
        program = self.start_on_settings_page(exe)
        self.assertTrue(self.checked(program), "the entry's existence turns the switch on at start")

        # Off: the entry goes, and nothing is said.
        s.click_node(s.control(program, SWITCH))
        wait_until(lambda: not os.path.exists(entry), 10, "the entry to be removed")
        wait_until(lambda: not self.checked(program), 5, "the switch to read as off")
        self.assertNotIn("信息：", s.top_levels(program))

    def test_unwritable_autostart_folder_says_it_failed(self):
        s = self.session
        exe = s.install_program(free_port())
        autostart = os.path.join(s.config_home, "autostart")
        os.makedirs(autostart)
        s.make_read_only(autostart)
        program = self.start_on_settings_page(exe)

        s.click_node(s.control(program, SWITCH))
        self.answer_message(program, "设置失败")
        self.assertFalse(self.checked(program), "the switch falls back to off")
        self.assertEqual(os.listdir(autostart), [])


if __name__ == "__main__":
    harness.main()
