#!/usr/bin/python3
"""The settings page: each switch and option writes its key at once, and the next start shows them again."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import E2ETestCase, read_ini, wait_until  # noqa: E402

SWITCHES = [  # (switch, key)
    ("滑动按钮EX_自动隐藏", "AutoHide"),
    ("滑动按钮EX_不使用托盘图标", "Notray"),
    ("滑动按钮EX_托盘图标显温度", "TrayTempe"),
    ("滑动按钮EX_有预警时自动通知", "AutoAla"),
    ("滑动按钮EX_预警窗口永远置顶", "AlaWindowHin"),
    ("滑动按钮EX_预警窗口浅色模式", "LightAla"),
    ("滑动按钮EX_预警窗口放提示音", "Alasd"),
    ("滑动按钮EX_默认显示气温图表", "ForecastChart"),
]
OPTIONS = [  # (radio button, key, value written)
    ("单选框EX_预警弹出窗口_居中", "AlaDin", "0"),
    ("单选框EX_预警弹出窗口_左上", "AlaDin", "1"),
    ("单选框EX_预警弹出窗口_左下", "AlaDin", "2"),
    ("单选框EX_预警弹出窗口_右上", "AlaDin", "3"),
    ("单选框EX_预警弹出窗口_右下", "AlaDin", "4"),
    ("单选框EX_退出_隐藏托盘", "Exit", "1"),
    ("单选框EX_退出_直接退出", "Exit", "2"),
    ("单选框EX_退出_询问", "Exit", "3"),
]
# Left on for the next start (AutoHide stays off, so the window shows).
KEPT_ON = {"滑动按钮EX_有预警时自动通知", "滑动按钮EX_预警窗口浅色模式"}
KEPT_OPTIONS = {"单选框EX_预警弹出窗口_左上", "单选框EX_退出_直接退出"}


class SettingsPage(E2ETestCase):
    def open_settings(self, program):
        s = self.session
        wait_until(lambda: harness.refresh_done(s, program), 30, "the first refresh to end")
        s.click_node(s.control(program, "按钮EX3"))
        wait_until(lambda: s.control(program, "滑动按钮EX_自动隐藏"), 10, "the settings page")

    def key(self, name):
        return read_ini(self.session.settings_path()).get("set", {}).get(name)

    def click(self, program, control):
        node = self.session.control(program, control)
        self.assertIsNotNone(node, control)
        self.session.click_node(node)

    def test_choices_are_written_at_once_and_read_at_the_next_start(self):
        s = self.session
        exe = s.install_program(s.start_service())
        program = s.start_program(exe)
        s.wait_window(timeout=20)
        self.open_settings(program)

        nodes = s.tree(program)
        for switch, _key in SWITCHES:
            self.assertNotIn("checked", s.control(program, switch, nodes)["states"], f"{switch} off at first")
        for switch, key in SWITCHES:
            with self.subTest(switch=switch):
                self.click(program, switch)
                wait_until(lambda: self.key(key) == "1", 5, f"{key}=1")
                if switch not in KEPT_ON:
                    self.click(program, switch)
                    wait_until(lambda: self.key(key) == "0", 5, f"{key}=0")
        for option, key, value in OPTIONS:
            with self.subTest(option=option):
                self.click(program, option)
                wait_until(lambda: self.key(key) == value, 5, f"{key}={value}")
        for option in KEPT_OPTIONS:
            self.click(program, option)
        wait_until(lambda: (self.key("AlaDin"), self.key("Exit")) == ("1", "2"), 5, "the kept options")
        self.assert_shown_state(program)

        # The interval: spaces are dropped, the value is saved, and a message says it counts from the next start.
        self.click(program, "编辑框EX3")
        s.clear_focused_text()
        s.type_text(" 1 5 ")
        self.click(program, "按钮EX9")
        box = wait_until(lambda: s.top_levels(program).get("Nubivex"), 10, "the saved message")
        self.assertIn("保存完成，重启软件以生效", [n["name"] for n in box if n["role"] == "label"])
        self.assertEqual(self.key("ReTime"), "15")
        buttons = [n for n in box if n["role"] == "push button"]
        self.assertEqual(len(buttons), 1, "one OK button")
        s.click_node(buttons[0])
        wait_until(lambda: "Nubivex" not in s.top_levels(program), 10, "the message to close")

        # Next start: the controls show what the file holds.
        program.popen.terminate()
        self.assertEqual(program.wait_exit(10), 0, program.log())
        program = s.start_program(exe)
        s.wait_window(timeout=20)
        self.open_settings(program)
        self.assert_shown_state(program)
        self.assertEqual(s.control(program, "编辑框EX3")["text"], "15")

    def assert_shown_state(self, program):
        """The switches and options read as checked exactly where the kept choices are."""
        nodes = self.session.tree(program)
        for control in [switch for switch, _key in SWITCHES] + [option for option, _key, _value in OPTIONS]:
            with self.subTest(shown=control):
                node = self.session.control(program, control, nodes)
                self.assertIsNotNone(node, control)
                self.assertEqual("checked" in node["states"], control in KEPT_ON | KEPT_OPTIONS)


if __name__ == "__main__":
    harness.main()
