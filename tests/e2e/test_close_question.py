#!/usr/bin/python3
"""Close button with the "ask" choice (the default): a question box, read and answered like a person would."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import E2ETestCase, free_port, read_ini, wait_until  # noqa: E402

# The session has no notification area, so no tray icon can be shown: the question offers to minimise.
QUESTION_LINES = ["是否退出 Nubivex ?", "是：退出 、否：最小化窗口 、取消：取消"]


class CloseQuestion(E2ETestCase):
    def question(self, program):
        """The nodes of the question box titled "Nubivex" while it is shown, else None."""
        return self.session.top_levels(program).get("Nubivex")

    def button(self, box, text):
        matches = [n for n in box if n["role"] == "push button" and n["name"] == text]
        self.assertEqual(len(matches), 1, f"one button {text!r} in {[n['name'] for n in box]}")
        return matches[0]

    def test_cancel_keeps_running_and_yes_quits(self):
        s = self.session
        program = s.start_program(s.install_program(free_port()))
        window = s.wait_window(timeout=20)
        wait_until(lambda: harness.refresh_done(s, program), 30, "the first refresh to end")

        s.click_control(window, "按钮EX2")
        box = wait_until(lambda: self.question(program), 10, "the question box")
        self.assertEqual(box[0]["role"], "alert")
        texts = [n["name"] for n in box if n["role"] == "label" and n["name"]]
        self.assertIn(QUESTION_LINES, [t.splitlines() for t in texts])

        s.click_node(self.button(box, "取消"))
        wait_until(lambda: self.question(program) is None, 10, "the question box to close")
        self.assertTrue(program.running(), program.log())
        self.assertEqual(s.windows(), [window], "cancel leaves the window as it was")
        self.assertNotIn("AlaR", read_ini(s.settings_path()).get("set", {}))

        s.click_control(window, "按钮EX2")
        box = wait_until(lambda: self.question(program), 10, "the question box, a second time")
        s.click_node(self.button(box, "是(Y)"))
        self.assertEqual(program.wait_exit(10), 0, program.log())
        self.assertEqual(read_ini(s.settings_path())["set"].get("AlaR"), "0")


if __name__ == "__main__":
    harness.main()
